#!/usr/bin/env python3
"""Text pages as offices set them, with the author's own paragraphs as the
truth: a government notice, a business letter, a two-column paper, a work
report, meeting minutes, a product manual, a two-column newsletter, a FAQ,
a tenancy contract and release notes, in Chinese and English, in fonts the
generator never draws (URW's and Droid's, the AR PL and WenQuanYi faces).
Each page is written as HTML, set by LibreOffice (Writer) into a one-page
PDF and drawn at 100, 200 and 300 dpi, and as a scan (from the 200 dpi
drawing: turned 0.4 degrees, blurred, lit unevenly, noisy, a 150 dpi JPEG).
A block's box is the union of its words' boxes in the PDF (`pdftotext
-bbox`), the words given to the blocks by aligning the PDF's letters with
the HTML's. A list set without a gap between its items is one block, a
spaced list a block per item, as the generator and the manuals' truth part
them.
Scored two ways: the layout graph's text blocks at IoU 0.5 (every text
label one group, as evaluate.py scores them), and through the conversion
core's export to Word (convert_pages.cpp): the share of the blocks that come
out as one paragraph of the DOCX, its running header and footer included
(the best matching paragraph holds the block's letters and little else:
difflib's ratio 0.85 or more); page numbers are not counted, as the export
leaves the numbering to the word processor.
    /usr/bin/python3 office_text.py [checkpoint.pt ...] [--build ../../build] [--work folder]
        [--trim steps] [--no-export] [--draw folder]
Without a checkpoint, the shipped one; each is scored through the trim and exported with it. Needs LibreOffice (soffice), pdftotext and pdftoppm.
"""
import argparse
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, os.path.join(HERE, "..", "table_cells"))
from end_to_end import models_folder  # noqa: E402
from export import MENDED, graph, trim_options  # noqa: E402
from layouts import DOC_TITLE, FOOTER, HEADER, HEADING, NUMBER, TEXT, TEXT_CLASSES  # noqa: E402
from office_pages import scan, scan_turn  # noqa: E402
from office_set import (PartlyFound, block, columns, items, letters, page_count, set_documents, truth_blocks,  # noqa: E402
                        truth_boxes)
from program_build import driver  # noqa: E402

REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
# The shipped graph is this checkpoint exported with the trim.
SHIPPED = os.path.join(HERE, "runs", "step41100.pt")
DPIS = (100, 200, 300)
SCAN_DPI = 150
KEPT_RATIO = 0.85


# --- the documents -----------------------------------------------------------------------------------------

ZH_BODY = "margin-top:0cm;margin-bottom:0cm;text-indent:2em;line-height:150%;text-align:justify;"
ZH_FLAT = "margin-top:0cm;margin-bottom:0cm;text-indent:0cm;"
EN_GAP = "margin-top:0cm;margin-bottom:0.35cm;text-align:justify;"
EN_INDENT = "margin-top:0cm;margin-bottom:0cm;text-indent:0.6cm;text-align:justify;"


def notice_zh():
    return {
        "name": "notice_zh", "font": "AR PL UMing CN", "size": 14, "margins": "3.7cm 2.6cm 3.5cm 2.8cm",
        "header": block(HEADER, "某某市人民政府办公室文件",
                        "text-align:right;font-size:9pt;border-bottom:1px solid #000000;" + ZH_FLAT),
        "footer": block(NUMBER, "— 1 —", "text-align:center;" + ZH_FLAT),
        "blocks": [
            block(DOC_TITLE, "关于做好冬季安全生产工作的通知",
                  "font-family:'WenQuanYi Zen Hei';font-size:20pt;text-align:center;margin-top:0cm;"
                  "margin-bottom:0.6cm;"),
            block(TEXT, "各区县人民政府，市政府各部门、各直属机构：", ZH_FLAT),
            block(TEXT, "入冬以来，我市部分地区出现持续低温和雨雪天气，安全生产形势复杂严峻。为有效防范和坚决遏制"
                        "各类事故发生，确保人民群众生命财产安全，经市政府同意，现将有关事项通知如下。", ZH_BODY),
            block(TEXT, "一、压实安全责任。各地区、各部门要充分认识做好冬季安全生产工作的重要性和紧迫性，主要负责同志"
                        "要亲自部署、亲自检查，分管负责同志要靠前指挥，层层压实属地管理责任和部门监管责任。", ZH_BODY),
            block(TEXT, "二、深入排查隐患。要组织专门力量对燃气、交通运输、建筑施工、消防等重点行业领域开展全覆盖排查，"
                        "建立问题清单和整改台账，明确整改时限和责任人，做到整改到位、逐项销号。", ZH_BODY),
            block(TEXT, "三、强化应急值守。严格执行领导带班和二十四小时值班制度，遇有突发情况要第一时间报告、第一时间"
                        "处置，不得迟报、漏报、瞒报。", ZH_BODY),
            block(TEXT, "特此通知。", ZH_BODY),
            block(TEXT, "某某市人民政府办公室\n2026年12月1日",
                  "text-align:right;margin-top:0.8cm;margin-bottom:0cm;margin-right:1cm;"),
        ]}


def letter_en():
    return {
        "name": "letter_en", "font": "C059", "size": 11, "margins": "2cm 2.5cm 2cm 2.5cm",
        "footer": block(FOOTER, "Harrow & Vale Instruments Ltd · 14 Quarry Lane · Leeds LS6 2QT · Registered in "
                                "England No. 0471152", "text-align:center;font-size:8pt;margin-top:0cm;"
                                                       "margin-bottom:0cm;"),
        "blocks": [
            block(DOC_TITLE, "HARROW & VALE INSTRUMENTS",
                  "font-family:'URW Gothic';font-size:18pt;font-weight:bold;margin-top:0cm;margin-bottom:0.1cm;"),
            block(TEXT, "14 Quarry Lane\nLeeds LS6 2QT\nTelephone 0113 496 0274",
                  "font-size:9pt;margin-top:0cm;margin-bottom:0.9cm;"),
            block(TEXT, "3 November 2026", "margin-top:0cm;margin-bottom:0.6cm;"),
            block(TEXT, "Ms Helen Marsh\nProcurement Manager\nNorthgate Water Services\n2 Canal Street\nManchester M1 3HE",
                  "margin-top:0cm;margin-bottom:0.6cm;"),
            block(TEXT, "Dear Ms Marsh,", "margin-top:0cm;margin-bottom:0.35cm;"),
            block(TEXT, "Thank you for your letter of 21 October asking about the calibration of the flow meters we "
                        "supplied to your Salford plant last spring. I am sorry that the second batch arrived without "
                        "its certificates; our dispatch team has traced the fault to a label printer and has put a "
                        "check in place so that it cannot happen again.", EN_GAP),
            block(TEXT, "We have now issued the certificates for all twelve meters, and copies are enclosed with this "
                        "letter. Each meter was tested against our reference rig at five flow rates, and every reading "
                        "fell within the tolerance set out in your order.", EN_GAP),
            block(TEXT, "If your engineers would like us to witness a site check, our field service team can visit in "
                        "the week of 16 November at no charge. Please let me know which day suits you best.", EN_GAP),
            block(TEXT, "Yours sincerely,", "margin-top:0.2cm;margin-bottom:1.2cm;"),
            block(TEXT, "Daniel Okafor\nHead of Customer Quality", "margin-top:0cm;margin-bottom:0cm;"),
        ]}


def article_en():
    body = EN_INDENT
    return {
        "name": "article_en", "font": "P052", "size": 10, "margins": "2.2cm 1.8cm 2.2cm 1.8cm",
        "footer": block(NUMBER, "117", "text-align:center;margin-top:0cm;margin-bottom:0cm;"),
        "header": block(HEADER, "Journal of Applied Hydrology 41 (2026)",
                        "font-style:italic;font-size:8pt;text-align:left;margin-top:0cm;margin-bottom:0cm;"),
        "blocks": [
            block(DOC_TITLE, "Seasonal Recharge of a Shallow Chalk Aquifer Estimated from Borehole Temperature",
                  "font-size:16pt;font-weight:bold;text-align:center;margin-top:0.3cm;margin-bottom:0.3cm;"),
            block(TEXT, "Ruth Abernethy, Tomas Lindqvist and Priya Raman",
                  "text-align:center;margin-top:0cm;margin-bottom:0.5cm;"),
            block(TEXT, "Abstract. We estimate the seasonal recharge of a shallow chalk aquifer from the temperature "
                        "of water in eleven boreholes logged every fifteen minutes over three years. A one-dimensional "
                        "model of heat carried by downward flow fits the damping and delay of the annual temperature "
                        "wave with depth, and gives recharge within twelve per cent of a soil water balance.",
                  "margin-left:1cm;margin-right:1cm;margin-top:0cm;margin-bottom:0.5cm;font-size:9pt;"
                  "text-align:justify;"),
            columns(
                block(HEADING, "1 Introduction", "font-weight:bold;margin-top:0cm;margin-bottom:0.15cm;"),
                block(TEXT, "Recharge is the least certain term in the water budget of most aquifers. Direct "
                            "measurement with lysimeters is costly and represents only a few square metres, while "
                            "water balance methods carry the errors of every other term.", "margin-top:0cm;"
                            "margin-bottom:0cm;text-align:justify;"),
                block(TEXT, "Heat offers a tracer that is cheap to measure and already present. Water moving down "
                            "through the unsaturated zone carries the annual temperature wave with it, so the wave "
                            "reaches a given depth sooner and stronger when flow is faster.", body),
                block(TEXT, "In this paper we apply that idea to a chalk aquifer whose boreholes were logged for "
                            "another purpose, and we compare the result with an independent estimate.", body),
                block(HEADING, "2 Site and data", "font-weight:bold;margin-top:0.3cm;margin-bottom:0.15cm;"),
                block(TEXT, "The site lies on the dip slope of the chalk downs, where the water table is eight to "
                            "fifteen metres below the surface. Eleven boreholes along a two kilometre transect were "
                            "fitted with loggers at depths of two to twenty metres.", "margin-top:0cm;"
                            "margin-bottom:0cm;text-align:justify;"),
                block(TEXT, "Loggers were read every six months and checked against a reference thermometer in a "
                            "water bath; drift never exceeded 0.02 degrees.", body),
                block(HEADING, "3 Method", "font-weight:bold;margin-top:0.3cm;margin-bottom:0.15cm;"),
                block(TEXT, "We fit the amplitude and phase of the annual harmonic at each depth and solve the "
                            "conduction and advection equation for the downward velocity that best explains both.",
                      "margin-top:0cm;margin-bottom:0cm;text-align:justify;"),
            ),
        ]}


def report_zh():
    head = "font-family:'WenQuanYi Zen Hei';font-weight:bold;margin-top:0.3cm;margin-bottom:0.1cm;text-indent:2em;"
    return {
        "name": "report_zh", "font": "AR PL UKai CN", "size": 12, "margins": "2.5cm 2.4cm 2.5cm 2.4cm",
        "header": block(HEADER, "内部资料　注意保存", "text-align:left;font-size:9pt;" + ZH_FLAT),
        "footer": block(NUMBER, "第 1 页", "text-align:center;font-size:9pt;" + ZH_FLAT),
        "blocks": [
            block(DOC_TITLE, "二〇二六年度生产经营工作总结",
                  "font-family:'WenQuanYi Zen Hei';font-size:18pt;text-align:center;margin-top:0cm;"
                  "margin-bottom:0.5cm;"),
            block(TEXT, "今年以来，公司上下认真落实年初工作会议部署，克服原材料价格波动、市场需求偏弱等不利因素，"
                        "生产经营总体保持平稳，主要指标完成情况好于预期。现将全年工作总结如下。", ZH_BODY),
            block(HEADING, "一、主要指标完成情况", head),
            block(TEXT, "全年完成营业收入十八点六亿元，同比增长百分之七点二；实现利润总额一点九亿元，同比增长百分之"
                        "五点一；产品合格率保持在百分之九十九点五以上，未发生较大及以上安全生产事故。", ZH_BODY),
            block(HEADING, "二、重点工作推进情况", head),
            block(TEXT, "（一）市场开拓取得新进展。新开发重点客户二十三家，华东、华南区域销售额分别增长百分之十一和"
                        "百分之九，出口业务首次突破两亿元。", ZH_BODY),
            block(TEXT, "（二）技术改造稳步实施。二号生产线智能化改造如期投产，单位产品能耗下降百分之六，人均劳动"
                        "生产率提高百分之十四。", ZH_BODY),
            block(TEXT, "（三）内部管理持续加强。完成全面预算管理系统上线，应收账款周转天数较上年缩短八天。", ZH_BODY),
            block(HEADING, "三、存在的问题", head),
            block(TEXT, "一是新产品研发周期偏长，部分项目进度滞后；二是高端人才储备不足，关键岗位存在断档风险；"
                        "三是成本管控仍有薄弱环节，采购集中度有待提高。", ZH_BODY),
        ]}


def minutes_en():
    label = "font-weight:bold;font-size:12pt;margin-top:0.35cm;margin-bottom:0.15cm;"
    return {
        "name": "minutes_en", "font": "Nimbus Sans", "size": 10, "margins": "2cm 2.2cm 2cm 2.2cm",
        "header": block(HEADER, "Riverside Library Renovation · Steering Group",
                        "font-size:8pt;text-align:right;margin-top:0cm;margin-bottom:0cm;"),
        "footer": block(FOOTER, "Minutes are draft until approved at the next meeting.",
                        "font-size:8pt;font-style:italic;text-align:left;margin-top:0cm;margin-bottom:0cm;"),
        "blocks": [
            block(DOC_TITLE, "Minutes of the Steering Group Meeting",
                  "font-size:17pt;font-weight:bold;margin-top:0cm;margin-bottom:0.3cm;"),
            block(TEXT, "Date: Tuesday 8 December 2026\nTime: 14:00 to 15:30\nPlace: Meeting Room 2, Town Hall",
                  "margin-top:0cm;margin-bottom:0.3cm;"),
            block(HEADING, "Present", label),
            items(TEXT, ["Margaret Doyle (chair)", "Samuel Achebe, project manager", "Lin Feng, finance",
                         "Oliver Grant, library services"], spaced=False, style="margin-top:0cm;margin-bottom:0cm;"),
            block(HEADING, "Decisions", label),
            items(TEXT, ["The group approved the revised floor plan, which moves the children's area to the ground "
                         "floor next to the garden entrance.",
                         "The contingency budget is raised from five to eight per cent of the works cost, to be "
                         "met from the reserve agreed in June.",
                         "Public consultation on the opening hours will run for four weeks from 11 January."],
                  spaced=True, ordered=True, style="margin-top:0cm;margin-bottom:0.3cm;"),
            block(HEADING, "Actions", label),
            items(TEXT, ["SA to send the revised plan to the architects by 15 December",
                         "LF to report the reserve balance at the next meeting",
                         "OG to draft the consultation leaflet"], spaced=False,
                  style="margin-top:0cm;margin-bottom:0cm;"),
            block(TEXT, "The next meeting will be held on 12 January 2027 at the same time and place.",
                  "margin-top:0.4cm;margin-bottom:0cm;"),
        ]}


def manual_zh():
    gap = "margin-top:0cm;margin-bottom:0.3cm;text-indent:0cm;text-align:justify;line-height:140%;"
    head = "font-family:'WenQuanYi Zen Hei';font-weight:bold;margin-top:0.2cm;margin-bottom:0.2cm;"
    return {
        "name": "manual_zh", "font": "Droid Sans Fallback", "size": 10.5, "margins": "2.2cm 2cm 2.2cm 2cm",
        "header": block(HEADER, "智能净水器 JS-500 用户手册", "font-size:8pt;text-align:center;" + ZH_FLAT),
        "footer": block(NUMBER, "7", "text-align:right;font-size:9pt;" + ZH_FLAT),
        "blocks": [
            block(HEADING, "3 安装与首次使用", head + "font-size:16pt;"),
            block(TEXT, "本产品须由经过培训的安装人员安装。安装前请确认进水压力在零点一至零点四兆帕之间，水温不超过"
                        "三十八摄氏度，并在进水管上预留独立的截止阀。", gap),
            block(HEADING, "3.1 安装步骤", head + "font-size:12pt;"),
            items(TEXT, ["关闭自来水总阀，打开厨房水龙头，排空管道中的余水。",
                         "将三通接头安装在冷水角阀上，用生料带缠绕螺纹三至五圈后拧紧。",
                         "按照管路标识连接进水管、纯水管和废水管，确认各接口插入到底并装好卡扣。",
                         "打开总阀和进水截止阀，检查各接口有无渗漏，再接通电源。"], spaced=True, ordered=True,
                  style="margin-top:0cm;margin-bottom:0.25cm;"),
            block(HEADING, "3.2 首次冲洗", head + "font-size:12pt;"),
            block(TEXT, "首次使用或更换滤芯后，设备会自动进入冲洗程序，约需十分钟。冲洗期间出水口流出的水请勿饮用，"
                        "冲洗结束后指示灯由蓝色闪烁变为常亮。", gap),
            block(TEXT, "注意：冲洗过程中请勿切断电源或关闭进水阀，否则设备将在下次通电时重新开始冲洗。若指示灯变为"
                        "红色闪烁，请检查进水压力是否过低。", gap + "font-weight:bold;"),
            block(HEADING, "3.3 日常使用", head + "font-size:12pt;"),
            block(TEXT, "设备长时间不用（超过三天）时，再次使用前请先放水两分钟。滤芯寿命与当地水质有关，面板上的滤芯"
                        "指示低于百分之十时请及时更换。", gap),
        ]}


def newsletter_zh():
    body = ZH_BODY.replace("line-height:150%;", "line-height:130%;")
    head = "font-family:'WenQuanYi Zen Hei';font-weight:bold;font-size:12pt;margin-top:0.2cm;margin-bottom:0.15cm;"
    return {
        "name": "newsletter_zh", "font": "AR PL UMing CN", "size": 10.5, "margins": "1.8cm 1.8cm 1.8cm 1.8cm",
        "footer": block(FOOTER, "主办：市图书馆读者服务部　　地址：文化路 18 号　　电话：0571-8600 1234",
                        "font-size:8pt;text-align:center;" + ZH_FLAT),
        "blocks": [
            block(DOC_TITLE, "书香社区",
                  "font-family:'WenQuanYi Zen Hei';font-size:26pt;text-align:center;margin-top:0cm;"
                  "margin-bottom:0.1cm;"),
            block(TEXT, "第 48 期　　二〇二六年十二月", "text-align:center;font-size:9pt;margin-top:0cm;"
                                                       "margin-bottom:0.4cm;"),
            columns(
                block(HEADING, "冬季阅读月活动启动", head),
                block(TEXT, "十二月五日，冬季阅读月活动在市图书馆报告厅启动。本次活动以“温暖冬日·悦读同行”为主题，"
                            "将持续到明年一月底，共安排讲座、展览、亲子共读等二十余场活动。", body),
                block(TEXT, "启动仪式上，馆方向二十个社区阅读点赠送了新书，并为去年借阅量最多的十位读者颁发了纪念证书。",
                      body),
                block(HEADING, "新书推荐", head),
                block(TEXT, "本月新到图书一千二百余册，其中文学类三百册、科普类二百五十册、少儿读物四百册。读者可通过"
                            "图书馆网站或微信服务号查询馆藏并在线预约。", body),
                block(TEXT, "推荐书目已张贴在一楼大厅，欢迎读者借阅后在留言簿上写下自己的读书感受。", body),
                block(HEADING, "开放时间调整", head),
                block(TEXT, "自一月一日起，周一上午闭馆整理，其余时间照常开放。春节期间开放安排另行通知。", body),
                block(TEXT, "自助借还机二十四小时开放，读者凭读者证或身份证即可使用。", body),
            ),
        ]}


def faq_en():
    q = "font-weight:bold;margin-top:0cm;margin-bottom:0.1cm;"
    a = "margin-top:0cm;margin-bottom:0.45cm;text-align:left;"
    return {
        "name": "faq_en", "font": "URW Bookman", "size": 10, "margins": "2.2cm 2.4cm 2.2cm 2.4cm",
        "header": block(HEADER, "Tarn Cloud Backup — Help Centre", "font-size:8pt;margin-top:0cm;margin-bottom:0cm;"),
        "footer": block(NUMBER, "Page 3", "font-size:8pt;text-align:right;margin-top:0cm;margin-bottom:0cm;"),
        "blocks": [
            block(DOC_TITLE, "Frequently Asked Questions", "font-size:18pt;margin-top:0cm;margin-bottom:0.5cm;"),
            block(HEADING, "How often are my files backed up?", q),
            block(TEXT, "Files are backed up within five minutes of being saved, as long as the computer is connected "
                        "to the internet. Large files are sent in pieces, so a backup that is interrupted picks up "
                        "where it left off.", a),
            block(HEADING, "Can I restore a file I deleted last month?", q),
            block(TEXT, "Yes. Deleted files are kept for ninety days on the standard plan and for one year on the "
                        "business plan. Open the web dashboard, choose Deleted files and pick the version you want.", a),
            block(HEADING, "Is my data encrypted?", q),
            block(TEXT, "Every file is encrypted on your computer before it is sent, and stays encrypted on our "
                        "servers. Only your password can unlock it, which also means we cannot recover your files if "
                        "you lose both the password and the recovery key.", a),
            block(HEADING, "What happens when my storage is full?", q),
            block(TEXT, "New and changed files stop being backed up until you free some space or move to a larger "
                        "plan. Files already backed up are never removed because your storage is full.", a),
            block(HEADING, "How do I move my backup to a new computer?", q),
            block(TEXT, "Install the program on the new computer, sign in, and choose Adopt a previous computer. "
                        "The new computer then carries on the old one's backup instead of starting again.", a),
        ]}


def contract_zh():
    clause = ZH_BODY.replace("line-height:150%;", "line-height:160%;")
    return {
        "name": "contract_zh", "font": "AR PL UMing CN", "size": 11, "margins": "2.5cm 2.6cm 2.5cm 2.6cm",
        "footer": block(NUMBER, "1", "text-align:center;font-size:9pt;" + ZH_FLAT),
        "blocks": [
            block(DOC_TITLE, "房屋租赁合同",
                  "font-family:'WenQuanYi Zen Hei';font-size:20pt;text-align:center;letter-spacing:0.3em;"
                  "margin-top:0cm;margin-bottom:0.6cm;"),
            block(TEXT, "出租方（甲方）：张建国　　身份证号：3301xxxxxxxxxx1234\n"
                        "承租方（乙方）：李晓燕　　身份证号：3302xxxxxxxxxx5678",
                  "margin-top:0cm;margin-bottom:0.4cm;line-height:160%;"),
            block(TEXT, "根据《中华人民共和国民法典》及有关规定，甲乙双方在平等、自愿、协商一致的基础上，就乙方承租甲方"
                        "房屋一事订立本合同。", clause),
            block(TEXT, "第一条　甲方将其所有的位于某某市西湖区文三路一百号三单元五〇二室的房屋出租给乙方作居住使用，"
                        "建筑面积八十九平方米。", clause),
            block(TEXT, "第二条　租赁期限自二〇二七年一月一日起至二〇二七年十二月三十一日止，共十二个月。", clause),
            block(TEXT, "第三条　月租金为人民币四千五百元整，按季度支付，乙方应于每季度第一个月的五日前支付当季租金。",
                  clause),
            block(TEXT, "第四条　乙方应于签订本合同时向甲方支付押金人民币四千五百元整。租赁期满乙方结清各项费用并交还"
                        "房屋后，甲方应在七日内无息退还押金。", clause),
            block(TEXT, "第五条　租赁期间的水费、电费、燃气费、物业管理费由乙方承担，房屋及附属设施的自然损坏由甲方负责"
                        "维修。", clause),
            block(TEXT, "第六条　本合同一式两份，甲乙双方各执一份，自双方签字之日起生效。", clause),
            block(TEXT, "甲方（签字）：　　　　　　　　　乙方（签字）：\n"
                        "日期：　　年　　月　　日　　　　　日期：　　年　　月　　日",
                  "margin-top:1cm;margin-bottom:0cm;line-height:200%;"),
        ]}


def release_en():
    head = "font-family:'Nimbus Sans Narrow';font-weight:bold;font-size:13pt;margin-top:0.35cm;margin-bottom:0.15cm;"
    return {
        "name": "release_en", "font": "Nimbus Roman", "size": 11, "margins": "2cm 2.3cm 2cm 2.3cm",
        "header": block(HEADER, "Tarn Server 4.2", "font-size:8pt;text-align:left;margin-top:0cm;margin-bottom:0cm;"),
        "footer": block(NUMBER, "– 2 –", "font-size:9pt;text-align:center;margin-top:0cm;margin-bottom:0cm;"),
        "blocks": [
            block(DOC_TITLE, "Release Notes for Version 4.2",
                  "font-family:'Nimbus Sans Narrow';font-size:20pt;font-weight:bold;margin-top:0cm;"
                  "margin-bottom:0.3cm;"),
            block(TEXT, "Version 4.2 is a feature release. It can be installed over any 4.x version; servers still "
                        "on 3.x must first be upgraded to 4.0. Read the section on changed defaults before you "
                        "upgrade a server that other programs connect to.", EN_GAP),
            block(HEADING, "New features", head),
            items(TEXT, ["Scheduled snapshots can now be kept by rule, for example hourly for a day and daily for a "
                         "month, instead of a fixed count.",
                         "The administration page shows the disk space each share uses, updated every ten minutes.",
                         "Replication to a second server can be limited to a bandwidth and to hours of the day."],
                  spaced=True, style="margin-top:0cm;margin-bottom:0.2cm;text-align:justify;"),
            block(HEADING, "Changed defaults", head),
            block(TEXT, "Connections without encryption are refused unless the setting allow_plain is turned on. "
                        "Clients older than version 3.6 cannot encrypt their connections and will stop working "
                        "until they are updated or the setting is changed.", EN_GAP),
            block(HEADING, "Fixed", head),
            items(TEXT, ["A share renamed while a client had files open could not be opened again until a restart.",
                         "Email alerts were sent twice when two disks failed within a minute.",
                         "The log viewer showed times in UTC whatever the server's time zone."], spaced=False,
                  style="margin-top:0cm;margin-bottom:0cm;"),
            block(TEXT, "A full list of changes is in the file CHANGES that comes with the server.",
                  "margin-top:0.4cm;margin-bottom:0cm;"),
        ]}


DOCUMENTS = (notice_zh, letter_en, article_en, report_zh, minutes_en, manual_zh, newsletter_zh, faq_en,
             contract_zh, release_en)


# --- setting -----------------------------------------------------------------------------------------------

def set_pages(work):
    """Writes, sets and draws every document (again only when its HTML
    changes); returns [(doc, pdf path)]."""
    out = []
    for make in DOCUMENTS:
        doc = make()
        stem = os.path.join(work, doc["name"])
        fresh = bool(set_documents([doc], work))
        if page_count(stem + ".pdf") != 1:
            raise SystemExit(f"{doc['name']}: set on more than one page; shorten it")
        for dpi in DPIS:
            png = f"{stem}-{dpi}.png"
            if fresh or not os.path.exists(png):
                subprocess.run(["pdftoppm", "-r", str(dpi), "-png", "-singlefile", stem + ".pdf", png[:-4]],
                               check=True)
        if fresh or not os.path.exists(stem + "-200_scan.jpg"):
            scan(f"{stem}-200.png", np.random.default_rng(sum(map(ord, doc["name"]))))
        out.append((doc, stem + ".pdf"))
    return out


def scaled(boxes, dpi, scanned=False, size=None):
    """Boxes in points to the pixels of a drawing at dpi (the scan: turned as
    it was, from its 200 dpi source, then reduced to 150 dpi)."""
    rows = np.array([b[1:] for b in boxes], np.float64)
    labels = np.array([b[0] for b in boxes], np.float64)
    if not scanned:
        return np.column_stack([labels, rows * dpi / 72.0])
    rows = rows * 200 / 72.0
    w, h = size
    m = scan_turn(w, h)
    out = []
    for x1, y1, x2, y2 in rows:
        corners = np.array([[x1, y1, 1], [x2, y1, 1], [x1, y2, 1], [x2, y2, 1]]) @ m.T
        out.append([*corners.min(0), *corners.max(0)])
    return np.column_stack([labels, np.array(out) * SCAN_DPI / 200])


# --- scoring -------------------------------------------------------------------------------------------------

def layout_scores(model, renditions, draw=""):
    """Text blocks found at IoU 0.5 per rendition: {name: (hits, found, truth)};
    with `draw`, each rendition drawn there: the truth green (missed red), found text blue."""
    from detector import matched
    from evaluate import found
    out = {}
    for name, path, truth in renditions:
        img = cv2.cvtColor(cv2.imread(path, cv2.IMREAD_COLOR), cv2.COLOR_BGR2RGB)
        w = img.shape[1]
        rows, boxes = found(model, img)
        text = boxes[np.isin(rows[:, 0], TEXT_CLASSES)]
        t = truth[np.isin(truth[:, 0], TEXT_CLASSES)][:, 1:]
        hit = matched(text, t)
        out[name] = (int(hit.sum()), len(text), len(t))
        if draw:
            canvas = cv2.cvtColor(img, cv2.COLOR_RGB2BGR)
            thick = max(1, w // 800)
            for b, ok in zip(t.astype(int), hit):
                cv2.rectangle(canvas, tuple(b[:2]), tuple(b[2:]), (0, 160, 0) if ok else (0, 0, 230), thick)
            for b in text.astype(int):
                cv2.rectangle(canvas, tuple(b[:2]), tuple(b[2:]), (230, 90, 0), thick)
            os.makedirs(draw, exist_ok=True)
            cv2.imwrite(os.path.join(draw, name.replace("|", "_").replace(" ", "") + ".png"), canvas)
    return out


def docx_paragraphs(path):
    """The paragraphs of a DOCX's body and of its running headers and footers."""
    ns = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
    book = zipfile.ZipFile(path)
    parts = ["word/document.xml"] + sorted(n for n in book.namelist()
                                           if re.match(r"word/(header|footer)\d*\.xml$", n))
    return ["".join(t.text or "" for t in p.iter(ns + "t"))
            for part in parts for p in ET.fromstring(book.read(part)).iter(ns + "p")]


def kept(blocks, paragraphs):
    """How many blocks come out as one paragraph: the paragraph most like the
    block holds its letters and little else."""
    seqs = [letters(p) for p in paragraphs]
    count = 0
    for _, texts in blocks:
        want = letters(" ".join(texts))
        best = max((difflib.SequenceMatcher(None, want, s, autojunk=False).ratio() for s in seqs if s), default=0.0)
        count += best >= KEPT_RATIO
    return count


def export_scores(build, graph_path, docs, work):
    """Blocks kept as one paragraph through the export to Word, per rendition kind."""
    binary = driver(build, work)
    models = tempfile.mkdtemp()
    models_folder(build, graph_path, models)
    out = {}
    for kind, dpi, suffix in (("200 dpi", 200, "-200.png"), ("scan", SCAN_DPI, "-200_scan.jpg")):
        jobs = []
        for doc, pdf in docs:
            jobs += [pdf[:-4] + suffix, os.path.join(work, f"{doc['name']}-{kind.replace(' ', '')}.docx")]
        subprocess.run([binary, models, str(dpi), *jobs], check=True, env=dict(os.environ, OMP_NUM_THREADS="2"))
        per = {}
        for (doc, _), docx in zip(docs, jobs[1::2]):
            # Page numbers are left to the word processor's own numbering.
            blocks = [b for b in truth_blocks(doc) if b[0] != NUMBER]
            per[doc["name"]] = (kept(blocks, docx_paragraphs(docx)), len(blocks))
        out[kind] = per
    shutil.rmtree(models)
    return out


def exported_graph(model, folder, trim):
    target = os.path.join(folder, os.path.splitext(os.path.basename(model))[0] + ".onnx")
    subprocess.run([sys.executable, os.path.join(HERE, "export.py"), model, target, trim], check=True,
                   capture_output=True)
    return target


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("models", nargs="*", help="checkpoints, scored and exported with the trim")
    ap.add_argument("--build", default=os.path.join(REPO, "build"))
    ap.add_argument("--work", default=os.path.join(HERE, "..", ".cache", "office_text"))
    ap.add_argument("--trim", default=MENDED, help="the trim's steps (export.trim_options), as export.py --trim=")
    ap.add_argument("--no-export", action="store_true", help="the layout's blocks only, no export to Word")
    ap.add_argument("--draw", default="", help="folder: every rendition drawn with the truth and the found blocks")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    docs = set_pages(args.work)
    renditions = []
    for doc, pdf in docs:
        try:
            boxes = truth_boxes(doc, pdf)
        except PartlyFound as e:
            raise SystemExit(str(e))
        for dpi in DPIS:
            renditions.append((f"{dpi} dpi", f"{pdf[:-4]}-{dpi}.png", scaled(boxes, dpi)))
        scan_path = pdf[:-4] + "-200_scan.jpg"
        source = cv2.imread(f"{pdf[:-4]}-200.png", cv2.IMREAD_GRAYSCALE)
        renditions.append(("scan", scan_path, scaled(boxes, SCAN_DPI, True, source.shape[::-1])))
    tmp = tempfile.mkdtemp()
    results = {}
    for model in args.models or [SHIPPED]:
        net = graph(model, trim=trim_options("--trim=" + args.trim))
        draw = os.path.join(args.draw, os.path.splitext(os.path.basename(model))[0]) if args.draw else ""
        per_page = layout_scores(net, [(f"{os.path.basename(p)}|{n}", p, t) for n, p, t in renditions], draw)
        kinds = {}
        for key, (hit, found, truth) in per_page.items():
            k = kinds.setdefault(key.split("|")[1], np.zeros(3))
            k += [hit, found, truth]
        result = {kind: {"recall": round(h / t, 4), "precision": round(h / max(f, 1), 4), "truth": int(t)}
                  for kind, (h, f, t) in kinds.items()}
        result["pages"] = {key: list(v) for key, v in per_page.items()}
        print(model, "text blocks at IoU 0.5 (recall / precision):",
              ", ".join(f"{k} {v['recall'] * 100:.1f} / {v['precision'] * 100:.1f} %"
                        for k, v in result.items() if k != "pages"), flush=True)
        if not args.no_export:
            graph_path = exported_graph(model, tmp, "--trim=" + args.trim)
            exported = export_scores(os.path.abspath(args.build), graph_path, docs, args.work)
            result["export"] = exported
            for kind, per in exported.items():
                k = sum(v[0] for v in per.values())
                n = sum(v[1] for v in per.values())
                print(f"  {kind}: {k} of {n} blocks one paragraph of the DOCX ({100 * k / n:.1f} %): "
                      + ", ".join(f"{name} {a}/{b}" for name, (a, b) in per.items()), flush=True)
        results[model] = result
    shutil.rmtree(tmp)
    with open(os.path.join(args.work, "office_text.json"), "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
