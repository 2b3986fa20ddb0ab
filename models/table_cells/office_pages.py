#!/usr/bin/env python3
"""Business table pages as offices print them, exported to Excel through the
conversion core as the program exports them, and scored by the cells read
exactly right: a sales list with a two-level head, a grade sheet, an invoice
ruled under its head only, an application form, a spreadsheet printout in a
light grid, a paper's three-rule table with a spanned head, a report's two
striped tables with a light head on a dark band, a timetable ruled across
only, and a Chinese paper's three-line table whose heads span two columns
over a short rule. Each is written as HTML, set by LibreOffice (Writer) into a PDF
and drawn at 200 dpi; each also as a scan (turned 0.4 degrees, blurred, lit
unevenly, noisy, a 150 dpi JPEG). The cells' truth comes from the HTML. A
page's table is matched to the workbook's sheet and offset that hold most of
its cells; text is compared without spaces, in NFKC, figures as numbers.
    /usr/bin/python3 office_pages.py [--build ../../build] [--models folder] [--work folder] [--table-box L,T,R,B]
--table-box moves each side of every table box the layout finds out by that
many pixels, to see how the tables read from a box a little off.
Needs LibreOffice (soffice) and pdftoppm.
"""
import argparse
import html
import json
import os
import random
import re
import subprocess
import sys
import unicodedata
import xml.etree.ElementTree as ET
import zipfile

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from degrade import OFFICE_SCAN, SCAN_TURN, degrade  # noqa: E402
from program_build import LAYOUT, driver  # noqa: E402

def cell(text, rs=1, cs=1, head=False, align=None, style=''):
    return dict(t=text, rs=rs, cs=cs, h=head, a=align, s=style)


def grid_of(rows):
    """Truth grid: a spanned cell's text at its top-left slot, others ''."""
    grid = {}
    for r, row in enumerate(rows):
        c = 0
        for x in row:
            while (r, c) in grid:
                c += 1
            for dr in range(x['rs']):
                for dc in range(x['cs']):
                    grid[(r + dr, c + dc)] = x['t'] if dr == 0 and dc == 0 else ''
            c += x['cs']
    nr = max(r for r, _ in grid) + 1
    nc = max(c for _, c in grid) + 1
    return [[grid.get((r, c), '') for c in range(nc)] for r in range(nr)]


def table_html(rows, style, cellstyle='', headstyle='', rowstyles=None):
    """A table as LibreOffice's HTML import reads it: width and centring as
    attributes, a row's style (its rules, its fill) on each of its cells."""
    width = re.search(r'width:(\d+%)', style)
    attributes = (f' width="{width.group(1)}"' if width else '') + (' align="center"' if 'margin:auto' in style else '')
    out = [f'<table{attributes} cellspacing="0" style="border-collapse:collapse;{style}">']
    for r, row in enumerate(rows):
        rowstyle = rowstyles[r] if rowstyles else ''
        out.append('<tr>')
        for x in row:
            tag = 'th' if x['h'] else 'td'
            st = cellstyle + (headstyle if x['h'] else '') + rowstyle + x['s']
            if x['a']:
                st += f'text-align:{x["a"]};'
            span = (f' rowspan="{x["rs"]}"' if x['rs'] > 1 else '') + (f' colspan="{x["cs"]}"' if x['cs'] > 1 else '')
            out.append(f'<{tag}{span} style="{st}">{html.escape(x["t"])}</{tag}>')
        out.append('</tr>')
    out.append('</table>')
    return '\n'.join(out)


def page(out, name, body, font, size):
    doc = f'''<html><head><meta charset="utf-8"><style>
body {{ font-family: '{font}'; font-size: {size}pt; }}
p {{ margin: 0.3em 0; text-align: justify; }}
th {{ font-weight: bold; }}
</style></head><body>{body}</body></html>'''
    # Rewritten only when it changes, so a page drawn before is drawn again just then.
    path = os.path.join(out, name + '.html')
    if not os.path.exists(path) or open(path).read() != doc:
        open(path, 'w').write(doc)


def money(value):
    return f'{value:,.2f}'


def make_pages(out, seed=7):
    """Writes each page's HTML into `out`; returns its tables' truth grids by
    page name. The figures are of seed 7's pages; other seeds draw the same
    pages with other figures in their cells (training pages)."""
    random.seed(seed)
    pages = {}

    # 1. Chinese sales list, ruled, two-level head.
    rows = [[cell('序号', 2, head=True), cell('货物名称', 2, head=True), cell('数量', 2, head=True),
             cell('金额', 1, 2, head=True), cell('税额', 1, 2, head=True)],
            [cell('单价', head=True), cell('小计', head=True), cell('税率', head=True), cell('税额', head=True)]]
    goods = ['办公椅', '文件柜', '打印纸', '墨盒', '投影仪', '白板', '碎纸机', '台灯']
    total = 0
    for i, g in enumerate(goods):
        q = random.randint(2, 40)
        p = random.choice([35.5, 120, 980, 45.8, 2650, 310, 760, 88])
        s = q * p
        total += s
        rows.append([cell(str(i + 1)), cell(g), cell(str(q), align='right'), cell(money(p), align='right'),
                     cell(money(s), align='right'), cell('13%'), cell(money(s * 0.13), align='right')])
    rows.append([cell('合计', 1, 4), cell(money(total), align='right'), cell(''), cell(money(total * 0.13), align='right')])
    body = '<h2 style="text-align:center">销售货物清单</h2><p>购买方：华东某某贸易有限公司　　纳税人识别号：91310000MA1K3X7Q2N</p><p>开票日期：2026年11月3日</p>'
    body += table_html(rows, 'width:100%;', 'border:1px solid #000;padding:4px;', 'text-align:center;')
    body += '<p>备注：以上金额含运费。</p><p style="text-align:right">销售方（盖章）：</p>'
    page(out, 'p1_salelist', body, 'Noto Serif CJK SC', 10.5)
    pages['p1_salelist'] = [grid_of(rows)]

    # 2. Grade sheet, fully ruled, many rows, small type, shaded head.
    names = '王磊 李娜 张伟 刘洋 陈静 杨帆 赵敏 黄勇 周婷 吴昊 徐丽 孙浩 胡琳 朱杰 高翔 林峰 何雪 郭强 马超 罗欣 梁晨 宋佳'.split()
    rows = [[cell(h, head=True) for h in ['学号', '姓名', '语文', '数学', '英语', '物理', '总分', '名次']]]
    recs = []
    for i, n in enumerate(names):
        sc = [random.randint(58, 99) for _ in range(4)]
        recs.append((f'2026{i + 1:03d}', n, sc))
    order = sorted(range(len(recs)), key=lambda i: -sum(recs[i][2]))
    rank = {i: k + 1 for k, i in enumerate(order)}
    for i, (sid, n, sc) in enumerate(recs):
        rows.append([cell(sid), cell(n)] + [cell(str(v)) for v in sc] + [cell(str(sum(sc))), cell(str(rank[i]))])
    body = '<h3 style="text-align:center">高二（3）班期中考试成绩表</h3>'
    body += table_html(rows, 'width:90%;margin:auto;', 'border:0.5pt solid #000;padding:2px 6px;text-align:center;',
                       'background:#d9d9d9;')
    body += '<p>注：总分相同者按数学成绩排序。</p>'
    page(out, 'p2_grades', body, 'Droid Sans Fallback', 9)
    pages['p2_grades'] = [grid_of(rows)]

    # 3. English invoice, unruled body, head underline only.
    items = [('Website redesign — phase 1', 1, 4800.0), ('Hosting (12 months)', 12, 45.0), ('SSL certificate', 1, 120.0),
             ('Content migration', 36, 55.0), ('Training session, on site', 2, 650.0), ('Logo refresh', 1, 900.0)]
    rows = [[cell('Description', head=True, align='left'), cell('Qty', head=True, align='right'),
             cell('Unit price', head=True, align='right'), cell('Amount', head=True, align='right')]]
    sub = 0
    for d, q, p in items:
        sub += q * p
        rows.append([cell(d, align='left'), cell(str(q), align='right'), cell(money(p), align='right'),
                     cell(money(q * p), align='right')])
    body = ('<p style="font-size:20pt;text-align:left"><b>INVOICE</b></p>'
            '<p style="text-align:left">Invoice no. 2026-0412<br>Date: 14 November 2026</p>'
            '<p style="text-align:left"><b>Bill to:</b><br>Harbour Lane Bakery<br>12 Quay Street, Dunmore</p><br>')
    rs = ['border-bottom:1.5px solid #000;'] + [''] * len(items)
    body += table_html(rows, 'width:100%;', 'padding:5px 4px;', '', rs)
    body += (f'<p style="text-align:right;margin-top:1em">Subtotal: {money(sub)}<br>VAT 20%: {money(sub * 0.2)}<br>'
             f'<b>Total due: {money(sub * 1.2)}</b></p>'
             '<p>Payment within 30 days to account 40-11-52 0098311. Thank you for your business.</p>')
    page(out, 'p3_invoice', body, 'C059', 11)
    pages['p3_invoice'] = [grid_of(rows)]

    # 4. Application form: a key/value grid with a photo cell and a long text cell.
    rows = [[cell('姓名'), cell('李晓明'), cell('性别'), cell('男'), cell('照片', 4)],
            [cell('出生日期'), cell('1994年5月'), cell('民族'), cell('汉')],
            [cell('学历'), cell('硕士研究生'), cell('专业'), cell('环境工程')],
            [cell('联系电话'), cell('138 0013 8000'), cell('电子邮箱'), cell('lxm@example.cn')],
            [cell('通讯地址'), cell('江苏省南京市鼓楼区中山路 88 号', 1, 4)],
            [cell('工作经历'), cell('2019年至今在某环境科技公司从事污水处理工艺设计，负责多个市政项目的方案编制与现场调试。', 1, 4)],
            [cell('申请岗位'), cell('工艺工程师', 1, 2), cell('期望薪资'), cell('面议')]]
    body = '<h2 style="text-align:center">招聘报名登记表</h2><p style="text-align:right">编号：HR-2026-118</p>'
    body += table_html(rows, 'width:100%;', 'border:1px solid #000;padding:8px 6px;')
    body += '<p>本人承诺以上信息真实有效。</p><p style="text-align:right">签名：＿＿＿＿　日期：＿＿＿＿</p>'
    page(out, 'p4_form', body, 'Noto Sans CJK SC', 10)
    pages['p4_form'] = [grid_of(rows)]

    # 5. Spreadsheet printout: light grey grid, figures.
    months = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul']
    rows = [[cell('Region', head=True)] + [cell(m, head=True) for m in months]]
    for reg in ['North', 'North-East', 'East', 'South-East', 'South', 'South-West', 'West', 'North-West', 'Central',
                'Islands', 'Online', 'Export']:
        rows.append([cell(reg, align='left')] + [cell(f'{random.randint(800, 98000):,}', align='right') for _ in months])
    body = '<p><b>Sales by region, units, 2026</b></p>'
    body += table_html(rows, 'width:80%;', 'border:0.5pt solid #c0c0c0;padding:1px 5px;')
    page(out, 'p5_sheet', body, 'Liberation Sans', 9)
    pages['p5_sheet'] = [grid_of(rows)]

    # 6. One-column paper, booktabs table with a spanned head.
    lorem = ('Document images taken with phone cameras differ from scans in their lighting, their blur and the '
             'perspective of the page. We measure how each stage of the pipeline copes with these changes, and '
             'report the accuracy of the recogniser with and without the correction step described above. ')
    rows = [[cell('Model', 2, head=True, align='left'), cell('Accuracy (%)', 1, 2, head=True), cell('Params', 2, head=True),
             cell('Time (ms)', 2, head=True)],
            [cell('Top-1', head=True), cell('Top-5', head=True)]]
    for m in ['Baseline', 'Ours (small)', 'Ours (base)', 'Ours (large)', 'Ensemble']:
        rows.append([cell(m, align='left'), cell(f'{random.uniform(70, 90):.1f}'), cell(f'{random.uniform(90, 99):.1f}'),
                     cell(f'{random.uniform(3, 90):.1f}M'), cell(str(random.randint(8, 140)))])
    rs = ['border-top:1.5px solid #000;', 'border-bottom:0.75px solid #000;'] + [''] * 4 + ['border-bottom:1.5px solid #000;']
    body = '<h3>4. Experiments</h3>' + ''.join(f'<p>{lorem}</p>' for _ in range(2))
    body += '<p style="text-align:center">Table 2: Accuracy and cost of the models on the camera set.</p>'
    body += table_html(rows, 'margin:auto;width:75%;', 'padding:3px 8px;text-align:center;', '', rs)
    body += '<p style="font-size:8pt">Times measured on one core at 2.4 GHz.</p>' + ''.join(f'<p>{lorem}</p>' for _ in range(2))
    page(out, 'p6_paper', body, 'P052', 11)
    pages['p6_paper'] = [grid_of(rows)]

    # 7. Report page with two zebra-striped tables, no rules.
    def zebra(rows):
        return ['background:#4472c4;color:#fff;'] + ['background:#dde5f3;' if i % 2 else '' for i in range(len(rows) - 1)]
    t1 = [[cell(h, head=True) for h in ['季度', '营业收入', '同比增长', '净利润']]]
    for q in ['第一季度', '第二季度', '第三季度', '第四季度']:
        t1.append([cell(q), cell(f'{random.randint(1200, 5000):,}', align='right'),
                   cell(f'{random.uniform(-5, 25):.1f}%', align='right'),
                   cell(f'{random.randint(100, 900):,}', align='right')])
    t2 = [[cell(h, head=True) for h in ['产品线', '销量（台）', '占比']]]
    for pn in ['家用空调', '商用空调', '热水器', '净水设备', '其他']:
        t2.append([cell(pn), cell(f'{random.randint(1000, 90000):,}', align='right'),
                   cell(f'{random.uniform(2, 40):.1f}%', align='right')])
    para = '本年度公司围绕主营业务稳步推进，各季度收入保持增长，下半年受原材料价格回落影响，毛利率有所提升。'
    body = '<h2>二、经营情况分析</h2>' + f'<p>{para * 2}</p>'
    body += '<p style="text-align:center"><b>表1 分季度经营数据（万元）</b></p>'
    body += table_html(t1, 'width:85%;margin:auto;', 'padding:4px 8px;', '', zebra(t1))
    body += f'<p>{para}</p><p>{para * 2}</p>' + '<p style="text-align:center"><b>表2 主要产品销量</b></p>'
    body += table_html(t2, 'width:60%;margin:auto;', 'padding:4px 8px;', '', zebra(t2))
    body += f'<p>{para}</p>'
    page(out, 'p7_report', body, 'Noto Sans CJK SC', 10.5)
    pages['p7_report'] = [grid_of(t1), grid_of(t2)]

    # 8. Bus timetable: rules across only, narrow type, many columns.
    stops = ['火车站', '人民广场', '市图书馆', '体育中心', '大学城', '科技园', '会展中心', '机场']
    rows = [[cell('站名', head=True)] + [cell(f'第{i + 1}班', head=True) for i in range(9)]]
    for k, s in enumerate(stops):
        rows.append([cell(s, align='left')] + [cell(f'{6 + i + (k * 7) // 60:02d}:{(10 + k * 7) % 60:02d}') for i in range(9)])
    rs = ['border-bottom:1px solid #000;border-top:1px solid #000;'] + ['border-bottom:0.5px solid #000;'] * len(stops)
    body = '<h3 style="text-align:center">K12 路公交时刻表（工作日）</h3>'
    body += table_html(rows, 'width:100%;', 'padding:3px 2px;text-align:center;', '', rs)
    body += '<p>节假日班次另行公布。如遇道路施工，时刻可能延误。</p>'
    page(out, 'p8_bus', body, 'Nimbus Sans Narrow', 9)
    pages['p8_bus'] = [grid_of(rows)]

    # 9. Chinese paper, three-line table, heads spanning two columns over a short rule.
    under = 'border-bottom:0.75px solid #000;'
    rows = [[cell('方法', 2, head=True), cell('准确率（%）', 1, 2, head=True, style=under),
             cell('召回率（%）', 1, 2, head=True, style=under), cell('参数量', 2, head=True)],
            [cell(h, head=True) for h in ['训练集', '测试集', '训练集', '测试集']]]
    for m in ['支持向量机', '随机森林', '卷积网络', '本文方法']:
        rows.append([cell(m)] + [cell(f'{random.uniform(80, 99):.2f}') for _ in range(4)] +
                    [cell(f'{random.uniform(0.5, 30):.1f}M')])
    rs = ['border-top:1.5px solid #000;', 'border-bottom:0.75px solid #000;'] + [''] * 3 + ['border-bottom:1.5px solid #000;']
    para = '为验证所提方法的有效性，本节在公开数据集上与几种常用方法进行比较，各方法均采用相同的数据划分与预处理流程。'
    body = '<h3>3 实验结果与分析</h3>' + f'<p>{para * 3}</p>'
    body += '<p style="text-align:center">表 3 不同方法的分类性能比较</p>'
    body += table_html(rows, 'margin:auto;width:85%;', 'padding:3px 6px;text-align:center;', '', rs)
    body += f'<p>{para * 2}</p>'
    page(out, 'p9_paper_cn', body, 'Noto Serif CJK SC', 10.5)
    pages['p9_paper_cn'] = [grid_of(rows)]
    return pages


def render(out, name):
    subprocess.run(["soffice", "--headless", "--infilter=HTML (StarWriter)", "--convert-to", "pdf", "--outdir", out,
                    os.path.join(out, name + ".html")], check=True, capture_output=True)
    subprocess.run(["pdftoppm", "-r", "200", "-png", "-singlefile", "-f", "1", "-l", "1",
                    os.path.join(out, name + ".pdf"), os.path.join(out, name)], check=True)


def scan_turn(w, h):
    """The turn `scan` gives a page of w x h pixels, as an affine matrix."""
    return cv2.getRotationMatrix2D((w / 2, h / 2), SCAN_TURN, 1.0)


def scan(path, rng):
    """A scan-like copy of a 200 dpi page (degrade.OFFICE_SCAN), as a 150 dpi JPEG."""
    img = degrade(rng, cv2.imread(path, cv2.IMREAD_GRAYSCALE), OFFICE_SCAN)
    target = path[:-4] + "_scan.jpg"
    cv2.imwrite(target, img, [cv2.IMWRITE_JPEG_QUALITY, 70])
    return target


MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def sheets(path):
    """A workbook's sheets as grids of strings (shared and inline strings, numbers)."""
    book = zipfile.ZipFile(path)
    shared = []
    if "xl/sharedStrings.xml" in book.namelist():
        for item in ET.fromstring(book.read("xl/sharedStrings.xml")).findall(MAIN + "si"):
            shared.append("".join(t.text or "" for t in item.iter(MAIN + "t")))
    names = sorted((n for n in book.namelist() if re.match(r"xl/worksheets/sheet\d+\.xml$", n)),
                   key=lambda n: int(re.findall(r"\d+", n)[-1]))
    grids = []
    for name in names:
        cells = {}
        for c in ET.fromstring(book.read(name)).iter(MAIN + "c"):
            kind, value = c.get("t"), c.find(MAIN + "v")
            if kind == "s" and value is not None:
                text = shared[int(value.text)]
            elif kind == "inlineStr":
                text = "".join(t.text or "" for t in c.iter(MAIN + "t"))
            else:
                text = value.text if value is not None else ""
            letters = re.match(r"[A-Z]+", c.get("r")).group(0)
            col = 0
            for ch in letters:
                col = col * 26 + ord(ch) - 64
            cells[(int(c.get("r")[len(letters):]) - 1, col - 1)] = text
        if not cells:
            grids.append([])
            continue
        rows, cols = max(r for r, _ in cells) + 1, max(c for _, c in cells) + 1
        grids.append([[cells.get((r, c), "") for c in range(cols)] for r in range(rows)])
    return grids


def norm(text):
    text = re.sub(r"\s+", "", unicodedata.normalize("NFKC", text)).replace("\u2014", "-").replace("\u2013", "-")
    plain = text.replace(",", "")
    try:
        return repr(round(float(plain.rstrip("%")), 6)) + ("%" if plain.endswith("%") else "")
    except ValueError:
        return text


def matched(truth, grids):
    """The most truth cells one sheet holds at one offset."""
    best = 0
    for grid in grids:
        if not grid:
            continue
        for dr in range(-len(truth) + 1, len(grid)):
            for dc in range(-len(truth[0]) + 1, len(grid[0])):
                hits = 0
                for r, row in enumerate(truth):
                    for c, want in enumerate(row):
                        rr, cc = r + dr, c + dc
                        if want and 0 <= rr < len(grid) and 0 <= cc < len(grid[rr]):
                            hits += norm(grid[rr][cc]) == norm(want)
                best = max(best, hits)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    parser.add_argument("--models", help="models folder (the build's resources/models unless given)")
    parser.add_argument("--work", default=os.path.join(HERE, "..", ".cache", "office_pages"))
    parser.add_argument("--table-box", help="left,top,right,bottom pixels to move each table box's sides out by")
    args = parser.parse_args()
    box = ["--table-box", args.table_box] if args.table_box else []
    build = os.path.abspath(args.build)
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    pages = make_pages(work)
    rng = np.random.default_rng(3)
    for name in pages:
        png = os.path.join(work, name + ".png")
        if not os.path.exists(png) or os.path.getmtime(png) < os.path.getmtime(os.path.join(work, name + ".html")):
            render(work, name)
    scans = {name: scan(os.path.join(work, name + ".png"), rng) for name in pages}
    binary = driver(build, work, "convert_pages", LAYOUT)
    models = args.models or os.path.join(build, "resources", "models")
    out = os.path.join(work, "out")
    os.makedirs(out, exist_ok=True)
    for dpi, source, suffix in ((200, lambda n: os.path.join(work, n + ".png"), ""), (150, scans.get, "_scan")):
        jobs = []
        for name in pages:
            jobs += [source(name), os.path.join(out, name + suffix + ".xlsx")]
        subprocess.run([binary, *box, models, str(dpi), *jobs], check=False)
    totals = {"": [0, 0], "_scan": [0, 0]}
    print(f"{'page':14s} {'straight':>14s} {'scan':>14s}")
    for name, tables in pages.items():
        line = f"{name:14s}"
        for suffix in ("", "_scan"):
            path = os.path.join(out, name + suffix + ".xlsx")
            grids = sheets(path) if os.path.exists(path) else []
            hits = sum(matched(t, grids) for t in tables)
            cells = sum(1 for t in tables for row in t for x in row if x)
            totals[suffix][0] += hits
            totals[suffix][1] += cells
            line += f" {hits:5d}/{cells:4d} {100 * hits / cells:5.1f}%"
        print(line)
    print(f"{'all':14s}" + "".join(f" {h:5d}/{n:4d} {100 * h / n:5.1f}%" for h, n in totals.values()))
    json.dump(pages, open(os.path.join(work, "truth.json"), "w"), ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
