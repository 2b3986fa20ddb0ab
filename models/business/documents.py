"""Business documents drawn on a Sheet: VAT invoices (paper special and
ordinary, electronic ordinary, the fully electronic layout), till slips,
bank and expense statements, delivery notes, purchase orders and
application forms. Each takes (rng, split, dpi, variant) and returns the
Sheet with its truth; sizes are in millimetres."""
import numpy as np

import words as w
from sheet import DOC_TITLE, HEADER, Sheet, black, ink

def _rule_width(rng):
    """Real forms' hairlines: 0.1 to 0.35 mm (one to three pixels at 200 dpi)."""
    return float(rng.uniform(0.1, 0.35))


def _fields(s, x, y, pairs, pt, label_fill, value_fill, pitch, label_w=None, face="cjk"):
    """Key-value lines: each label in the form's ink, its value after it."""
    for k, (label, value) in enumerate(pairs):
        yy = y + k * pitch
        box = s.text(x, yy, label, pt, label_fill, face)
        vx = x + (label_w if label_w else (box[2] - box[0]) / s.k + 0.8)
        s.text(vx, yy, value, pt, value_fill, face)


def _total_row(items):
    return sum(i[5] for i in items), sum(i[7] for i in items)


def vat_invoice(rng, split, dpi, variant):
    """paper_special, paper_ordinary, electronic (ordinary, with a code in
    the corner) or full (the fully electronic layout: parties side by side,
    "购买方信息" and "销售方信息" down their left columns)."""
    full = variant == "full"
    W, H = (210.0, 140.0) if full else (240.0, 140.0)
    s = Sheet(rng, split, W, H, dpi)
    form = ink(rng, split, "brown" if rng.random() < 0.7 else "red")
    value = black(rng) if rng.random() < 0.7 else ink(rng, split, "blue")
    rw = _rule_width(rng)
    pt = float(rng.uniform(8.5, 10.5))
    small = float(rng.uniform(6.0, 7.5))
    title = {"paper_special": "增值税专用发票", "paper_ordinary": "增值税普通发票",
             "electronic": "增值税电子普通发票", "full": "电子发票（" + w.pick(rng, ("普通发票", "增值税专用发票")) + "）"}[variant]
    if not full:
        title = w.pick(rng, w.CITIES) + title
    # The fully electronic title is longer: smaller and left of the code fields.
    mid = W / 2 - 10 if full else W / 2
    tb = s.text(mid, 7, title, float(rng.uniform(13, 15) if full else rng.uniform(16, 20)), form, "cjk_bold", "centre")
    s.region(DOC_TITLE, tb)
    s.line(mid - 38, 16.5, mid + 38, 16.5, form, 0.3)
    s.line(mid - 38, 17.5, mid + 38, 17.5, form, 0.3)
    if variant.startswith("paper"):
        s.text(W / 2, 19, "发票联" if rng.random() < 0.6 else "抵扣联", pt, form, "cjk", "centre")
        s.text(10, 22, "机器编号：", pt, form)
        s.text(27, 22, w.digits(rng, 12), pt, value, "mono")
    else:
        s.qr(10, 4, 18)
    code_x = W - (58 if full else 70)
    pairs = [("发票号码：", w.digits(rng, 20 if full else 8)), ("开票日期：", w.date(rng))]
    if not full:
        pairs.insert(0, ("发票代码：", w.digits(rng, 12)))
        if variant != "paper_special":
            pairs.append(("校验码：", " ".join(w.digits(rng, 5) for _ in range(4))))
    _fields(s, code_x, 6, pairs, pt * 0.95, form, value, pt * 0.5, 17)
    top, bottom = 30.0, 124.0
    x0, x1 = 6.0, W - 6.0
    s.rect((x0, top, x1, bottom), form, rw * 1.5)
    buyer, seller = w.company(rng), w.company(rng)
    items = w.line_items(rng, int(rng.integers(1, 6)))
    total, tax = _total_row(items)

    def party(box, label, name, with_bank=True):
        bx0, by0, bx1, by1 = box
        lab_w = 7.0
        s.line(bx0 + lab_w, by0, bx0 + lab_w, by1, form, rw)
        s.vertical((bx0, by0, bx0 + lab_w, by1), label, pt, form)
        rows = [("名称：", name), ("纳税人识别号：" if not full else "统一社会信用代码/纳税人识别号：", w.tax_id(rng))]
        if not full or rng.random() < 0.4:
            rows += [("地址、电话：", w.address(rng) + " " + w.phone(rng))]
            if with_bank:
                rows += [("开户行及账号：", w.bank_account(rng))]
        pitch = min(pt * 0.55, (by1 - by0 - 2) / len(rows))
        _fields(s, bx0 + lab_w + 1.5, by0 + 1.2, rows, pt * 0.92, form, value, pitch)

    if full:
        mid = W / 2
        party((x0, top, mid, top + 24), "购买方信息", buyer)
        party((mid, top, x1, top + 24), "销售方信息", seller)
        s.line(mid, top, mid, top + 24, form, rw)
        s.line(x0, top + 24, x1, top + 24, form, rw)
        table_top = top + 24
    else:
        party((x0, top, 142, top + 22), "购买方", buyer)
        s.line(142, top, 142, top + 22, form, rw)
        s.vertical((142, top, 149, top + 22), "密码区", pt, form)
        s.line(149, top, 149, top + 22, form, rw)
        for k, row in enumerate(w.cipher(rng, 4, int((x1 - 151) / (small * 0.22)))):
            s.text(151, top + 1.5 + k * small * 0.68, row, small, value, "mono")
        s.line(x0, top + 22, x1, top + 22, form, rw)
        table_top = top + 22
    # Line items: a column-ruled grid with empty rows under the items and the
    # totals over the last rule.
    head = ["货物或应税劳务、服务名称" if not full else "项目名称", "规格型号", "单位", "数量", "单价", "金额",
            "税率" if not full else "税率/征收率", "税额"]
    fractions = np.array([0.25, 0.1, 0.06, 0.08, 0.12, 0.15, 0.08, 0.16])
    widths = fractions / fractions.sum() * (x1 - x0)
    item_rows = max(len(items), int(rng.integers(len(items), 7)))
    row_h = float(rng.uniform(4.2, 5.2))
    heights = [6.0] + [row_h] * item_rows + [6.0]
    cells = [(0, c, 1, c + 1, h, "centre") for c, h in enumerate(head)]
    for r, it in enumerate(items, start=1):
        name, variant, unit, qty, price, amount, rate, t = it
        cells += [(r, 0, r + 1, 1, name, "left"), (r, 1, r + 1, 2, variant, "left"), (r, 2, r + 1, 3, unit, "centre"),
                  (r, 3, r + 1, 4, qty, "right"), (r, 4, r + 1, 5, price, "right"),
                  (r, 5, r + 1, 6, f"{amount:.2f}", "right"), (r, 6, r + 1, 7, rate, "centre"),
                  (r, 7, r + 1, 8, "***" if rate == "免税" else f"{t:.2f}", "right")]
    for r in range(len(items) + 1, item_rows + 1):
        cells += [(r, c, r + 1, c + 1, "", "left") for c in range(8)]
    last = item_rows + 1
    cells += [(last, 0, last + 1, 5, ("合计", form), "centre"), (last, 5, last + 1, 6, f"¥{total:.2f}", "right"),
              (last, 6, last + 1, 7, "", "left"), (last, 7, last + 1, 8, f"¥{tax:.2f}", "right")]
    cells = [(r0, c0, r1, c1, (t, form) if r0 == 0 else t, a) for r0, c0, r1, c1, t, a in cells]
    s.table(x0, table_top, widths, heights, cells, form, "columns", value, pt * 0.9, rw, small_header=pt * 0.85)
    y = table_top + sum(heights)
    # The total in capitals and in figures.
    s.line(x0, y + 7, x1, y + 7, form, rw)
    s.text(x0 + 2, y + 1.6, "价税合计（大写）", pt, form)
    s.line(x0 + widths[0], y, x0 + widths[0], y + 7, form, rw)
    s.text(x0 + widths[0] + 3, y + 1.6, "ⓧ" + w.capital(total + tax), pt, value)
    s.text(x0 + widths[:5].sum() + 2, y + 1.6, "（小写）", pt, form)
    s.text(x0 + widths[:5].sum() + 16, y + 1.6, f"¥{total + tax:.2f}", pt, value)
    y += 7
    if full:
        s.vertical((x0, y, x0 + 7, bottom), "备注", pt, form)
        s.line(x0 + 7, y, x0 + 7, bottom, form, rw)
        if rng.random() < 0.6:
            s.text(x0 + 9, y + 2, "购方开户银行：" + w.bank_account(rng), small, value)
    else:
        party((x0, y, 142, bottom), "销售方", seller)
        s.line(142, y, 142, bottom, form, rw)
        s.vertical((142, y, 149, bottom), "备注", pt, form)
        s.line(149, y, 149, bottom, form, rw)
        if rng.random() < 0.5:
            s.text(151, y + 2, w.pick(rng, ("(详见销货清单)", "项目：" + w.pick(rng, w.CORES) + "工程", "合同号：HT" + w.digits(rng, 8))), small, value)
    s.text(x0 + 4, bottom + 2, "收款人：", pt, form)
    s.text(x0 + 18, bottom + 2, w.person(rng), pt, value)
    s.text(x0 + 60, bottom + 2, "复核：", pt, form)
    s.text(x0 + 71, bottom + 2, w.person(rng), pt, value)
    s.text(x0 + 110, bottom + 2, "开票人：", pt, form)
    s.text(x0 + 124, bottom + 2, w.person(rng), pt, value)
    if not full:
        s.text(x0 + 170, bottom + 2, "销售方：（章）", pt, form)
    cx = x1 - 35 + float(rng.uniform(-8, 8))
    s.seal(cx, bottom - 3 + float(rng.uniform(-3, 3)), 19, 13, seller[:14], "发票专用章", w.tax_id(rng))
    return s


def till_slip(rng, split, dpi, variant):
    """zh58 and en80 draw a name and its figures on one row; zh80two sets
    each item's name on a row of its own over its figures."""
    width = 58.0 if variant == "zh58" else 80.0
    zh = variant.startswith("zh")
    n = int(rng.integers(2, 9))
    pt = float(rng.uniform(7.5, 9.5))
    pitch = pt * 0.5
    two = variant == "zh80two"
    height = 40 + n * pitch * (2 if two else 1) + 30
    s = Sheet(rng, split, width, height, dpi, paper=(250, 250, 247))
    fade = int(rng.integers(0, 70))
    fill = (fade + 10, fade + 10, fade + 12)
    face = "cjk" if zh else "latin"
    shop = (w.pick(rng, w.CORES) + w.pick(rng, ("便利店", "超市", "餐厅", "文具店"))) if zh else w.pick(rng, w.EN_COMPANIES)
    s.region(DOC_TITLE, s.text(width / 2, 4, shop, pt * 1.4, fill, "cjk_bold" if zh else face, "centre"))
    y = 4 + pt * 0.7
    meta = ([("单号：", w.digits(rng, 10)), ("日期：", w.date(rng, "iso") + f" {rng.integers(8, 22):02d}:{rng.integers(0, 60):02d}"),
             ("收银员：", w.digits(rng, 4))] if zh else
            [("No. ", w.digits(rng, 8)), ("Date: ", w.date(rng, "en")), ("Till: ", w.digits(rng, 2))])
    for k, (a, b) in enumerate(meta):
        s.text(3, y + k * pitch, a + b, pt, fill, face)
    y += len(meta) * pitch + 1
    s.line(2, y, width - 2, y, fill, 0.2, dash=(1.0, 0.8))
    y += 1
    cols = ([0.44, 0.14, 0.2, 0.22] if not two else [0.34, 0.2, 0.22, 0.24])
    widths = np.array(cols) * (width - 4)
    head = ("品名", "数量", "单价", "金额") if zh else ("Item", "Qty", "Price", "Amount")
    cells = [(0, c, 1, c + 1, t, "left" if c == 0 else "right") for c, t in enumerate(head)]
    rows = 1
    total = 0.0
    for i in range(n):
        name = w.pick(rng, w.GOODS)[1] if zh else w.en_item(rng)
        qty = int(rng.integers(1, 6))
        price = round(float(rng.uniform(1, 80)), 2)
        total += qty * price
        figures = [f"{qty}", f"{price:.2f}", f"{qty * price:.2f}"]
        if two:
            cells.append((rows, 0, rows + 1, 4, name, "left"))
            cells += [(rows + 1, 0, rows + 2, 1, "", "left")]
            cells += [(rows + 1, c + 1, rows + 2, c + 2, f, "right") for c, f in enumerate(figures)]
            rows += 2
        else:
            cells.append((rows, 0, rows + 1, 1, name, "left"))
            cells += [(rows, c + 1, rows + 1, c + 2, f, "right") for c, f in enumerate(figures)]
            rows += 1
    s.table(2, y, widths, [pitch] * rows, cells, fill, "none", fill, pt, face=face)
    y += rows * pitch + 1
    s.line(2, y, width - 2, y, fill, 0.2, dash=(1.0, 0.8))
    y += 1.5
    paid = float(np.ceil(total / 50) * 50)
    sums = ([("合计：", f"{total:.2f}"), ("实收：", f"{paid:.2f}"), ("找零：", f"{paid - total:.2f}")] if zh else
            [("TOTAL", f"{total:.2f}"), ("CASH", f"{paid:.2f}"), ("CHANGE", f"{paid - total:.2f}")])
    for k, (a, b) in enumerate(sums):
        s.text(3, y + k * pitch, a, pt, fill, face)
        s.text(width - 3, y + k * pitch, b, pt, fill, face, "right")
    y += len(sums) * pitch + 2
    s.text(width / 2, y, "谢谢惠顾，欢迎再次光临" if zh else "Thank you for shopping with us", pt * 0.9, fill, face, "centre")
    s.barcode(width / 2 - 20, y + pitch + 1, 40, 8)
    return s


def statement(rng, split, dpi, variant):
    """Bank statements (bank_ruled: every cell ruled; bank_banded: banded
    rows under a header rule, no column rules) and expense statements
    (expense: a form of boxes with a claim table; en_partial: an English
    statement ruled under its header only)."""
    zh = variant != "en_partial"
    s = Sheet(rng, split, 210.0, 297.0, dpi)
    face = "cjk" if zh else "latin"
    brand = ink(rng, split, w.pick(rng, ("blue", "red", "brown")))
    text = black(rng)
    pt = float(rng.uniform(8, 10))
    pitch = pt * 0.55
    rw = _rule_width(rng)
    if variant == "expense":
        return _expense(s, rng, split, brand, text, pt, rw)
    bank = w.pick(rng, w.BANKS) if zh else w.pick(rng, ("Harbour Bank", "Northern Savings", "City Trust Bank"))
    s.region(HEADER, s.text(15, 12, bank, pt * 1.5, brand, "cjk_bold" if zh else face))
    s.region(DOC_TITLE, s.text(105, 24, "账户交易明细" if zh else "Account statement", pt * 1.6, text,
                               "cjk_bold" if zh else face, "centre"))
    holder = w.company(rng) if zh else w.pick(rng, w.EN_COMPANIES)
    meta = ([("户名：", holder), ("账号：", w.digits(rng, 19)), ("币种：", "人民币"),
             ("起止日期：", w.date(rng, "iso") + " 至 " + w.date(rng, "iso"))] if zh else
            [("Account holder: ", holder), ("Account no.: ", w.digits(rng, 12)), ("Currency: ", "GBP"),
             ("Period: ", w.date(rng, "en") + " - " + w.date(rng, "en"))])
    _fields(s, 15, 34, meta, pt, brand if rng.random() < 0.5 else text, text, pitch)
    head = (["交易日期", "摘要", "对方户名", "支出", "收入", "余额"] if zh else
            ["Date", "Description", "Reference", "Paid out", "Paid in", "Balance"])
    n = int(rng.integers(8, 26))
    balance = float(rng.uniform(1000, 90000))
    cells = [(0, c, 1, c + 1, t, "centre") for c, t in enumerate(head)]
    for r in range(1, n + 1):
        out = rng.random() < 0.6
        v = round(float(rng.uniform(5, 8000)), 2)
        balance += -v if out else v
        desc = w.pick(rng, ("转账", "消费", "工资", "手续费", "利息", "跨行汇款", "网银转账")) if zh else \
            w.pick(rng, ("Card payment", "Transfer", "Direct debit", "Interest", "Salary", "Fee"))
        party = w.company(rng)[:10] if zh else w.pick(rng, w.EN_COMPANIES)
        row = [w.date(rng, "iso" if zh else "en"), desc, party, f"{v:.2f}" if out else "", "" if out else f"{v:.2f}",
               f"{balance:.2f}"]
        cells += [(r, c, r + 1, c + 1, t, "right" if c >= 3 else "left") for c, t in enumerate(row)]
    widths = np.array([0.14, 0.14, 0.3, 0.14, 0.14, 0.14]) * 180
    ruling = "all" if variant == "bank_ruled" else "header"
    band = tuple(int(v) for v in 255 - (255 - np.array(brand)) * 0.12) if variant == "bank_banded" else None
    header_fill = tuple(int(v) for v in 255 - (255 - np.array(brand)) * 0.25) if rng.random() < 0.5 else None
    s.table(15, 34 + 4 * pitch + 4, widths, [pitch * 1.3] * (n + 1), cells, brand if ruling == "all" else text,
            ruling, text, pt * 0.9, rw, header_fill=header_fill, face=face, band=band)
    s.text(15, 285, ("本明细仅供参考，如有疑问请致电客服热线 95" + w.digits(rng, 3)) if zh else
           "Please check this statement and tell us about any entry you do not recognise.", 6.5, text, face)
    return s


def _expense(s, rng, split, brand, text, pt, rw):
    """费用报销单: a form of nested boxes, labels in the form's ink."""
    s.region(DOC_TITLE, s.text(105, 15, "费用报销单", pt * 1.8, brand, "cjk_bold", "centre"))
    s.text(150, 27, "单据及附件共 " + str(int(rng.integers(1, 9))) + " 张", pt * 0.85, brand)
    x0, y0 = 15.0, 33.0
    meta = [("报销部门：", w.pick(rng, ("财务部", "市场部", "技术部", "行政部"))), ("填报日期：", w.date(rng))]
    _fields(s, x0, y0 - 6, meta[:1], pt, brand, text, 5)
    _fields(s, 110, y0 - 6, meta[1:], pt, brand, text, 5)
    n = int(rng.integers(2, 6))
    rows = n + 3
    cells = [(0, 0, 1, 1, ("报销项目", brand), "centre"), (0, 1, 1, 2, ("摘要", brand), "centre"),
             (0, 2, 1, 3, ("金额", brand), "centre"), (0, 3, 1, 4, ("备注", brand), "centre")]
    total = 0.0
    for r in range(1, n + 1):
        v = round(float(rng.uniform(20, 3000)), 2)
        total += v
        cells += [(r, 0, r + 1, 1, w.pick(rng, ("差旅费", "交通费", "办公费", "招待费", "通讯费")), "left"),
                  (r, 1, r + 1, 2, w.pick(rng, w.CITIES) + w.pick(rng, ("出差", "会议", "培训", "采购")), "left"),
                  (r, 2, r + 1, 3, f"{v:.2f}", "right"), (r, 3, r + 1, 4, "", "left")]
    for r in range(n + 1, rows - 1):
        cells += [(r, c, r + 1, c + 1, "", "left") for c in range(4)]
    cells += [(rows - 1, 0, rows, 2, ("合计金额（大写）" + w.capital(total), brand), "left"),
              (rows - 1, 2, rows, 3, f"¥{total:.2f}", "right"), (rows - 1, 3, rows, 4, "", "left")]
    s.table(x0, y0, np.array([0.22, 0.38, 0.2, 0.2]) * 180, [8.0] * rows, cells, brand, "all", text, pt, rw)
    y = y0 + rows * 8.0 + 6
    for k, label in enumerate(("领导审批：", "财务审核：", "部门审核：", "报销人：")):
        s.text(x0 + k * 46, y, label, pt, brand)
    s.text(x0 + 3 * 46 + 16, y, w.person(rng), pt, text)
    return s


def order(rng, split, dpi, variant):
    """delivery (送货单: numbered in red, every cell ruled, copies noted in
    small print), po_zh (采购订单, partly ruled) and po_en (a purchase
    order in English, unruled with a header rule)."""
    zh = variant != "po_en"
    s = Sheet(rng, split, 210.0, 148.0 if variant == "delivery" else 297.0, dpi)
    face = "cjk" if zh else "latin"
    brand = ink(rng, split, w.pick(rng, ("blue", "red", "brown")))
    text = black(rng) if rng.random() < 0.75 else ink(rng, split, "blue")
    pt = float(rng.uniform(8, 10.5))
    rw = _rule_width(rng)
    seller = w.company(rng) if zh else w.pick(rng, w.EN_COMPANIES)
    s.region(HEADER, s.text(105, 8, seller, pt * 1.5, brand, "cjk_bold" if zh else face, "centre"))
    title = {"delivery": "送货单", "po_zh": "采购订单", "po_en": "PURCHASE ORDER"}[variant]
    s.region(DOC_TITLE, s.text(105, 16, title, pt * 1.7, brand, "cjk_bold" if zh else face, "centre"))
    red = ink(rng, split, "red")
    s.text(160, 17, "No." + w.digits(rng, 7), pt * 1.2, red, "mono")
    meta = ([("客户名称：", w.company(rng)), ("送货日期：", w.date(rng)), ("联系电话：", w.phone(rng))] if zh else
            [("Supplier: ", w.pick(rng, w.EN_COMPANIES)), ("Order date: ", w.date(rng, "en")),
             ("Deliver to: ", f"{rng.integers(1, 200)} {w.pick(rng, w.EN_STREETS)}")])
    _fields(s, 15, 27, meta, pt, brand, text, pt * 0.55)
    head = (["序号", "品名及规格", "单位", "数量", "单价", "金额", "备注"] if zh else
            ["No.", "Description", "Unit", "Qty", "Unit price", "Amount", "Notes"])
    n = int(rng.integers(2, 9))
    empty = int(rng.integers(0, 4))
    cells = [(0, c, 1, c + 1, (t, brand), "centre") for c, t in enumerate(head)]
    total = 0.0
    for r in range(1, n + 1):
        name = (w.pick(rng, w.GOODS)[1] + " " + w.pick(rng, ("A型", "B型", "500ml", "10kg", "标准"))) if zh else w.en_item(rng)
        qty = int(rng.integers(1, 200))
        price = round(float(rng.uniform(1, 900)), 2)
        total += qty * price
        row = [str(r), name, w.pick(rng, ("个", "箱", "件", "套")) if zh else w.pick(rng, ("pc", "box", "set")), str(qty),
               f"{price:.2f}", f"{qty * price:.2f}", ""]
        cells += [(r, c, r + 1, c + 1, t, "right" if c in (3, 4, 5) else "left" if c == 1 else "centre")
                  for c, t in enumerate(row)]
    for r in range(n + 1, n + 1 + empty):
        cells += [(r, c, r + 1, c + 1, "", "left") for c in range(7)]
    last = n + 1 + empty
    cells += [(last, 0, last + 1, 5, ("合计金额（大写）：" + w.capital(total) if zh else "Total", brand), "left"),
              (last, 5, last + 1, 6, f"{total:.2f}", "right"), (last, 6, last + 1, 7, "", "left")]
    ruling = {"delivery": "all", "po_zh": "columns", "po_en": "header"}[variant]
    widths = np.array([0.07, 0.33, 0.08, 0.1, 0.13, 0.15, 0.14]) * 180
    row_h = float(rng.uniform(6, 8))
    y = 27 + 3 * pt * 0.55 + 3
    s.table(15, y, widths, [row_h] * (last + 1), cells, brand, ruling, text, pt * 0.95, rw, face=face)
    y += (last + 1) * row_h + 5
    signs = ("送货人：", "收货人（签字）：", "日期：") if zh else ("Approved by:", "Received by:", "Date:")
    for k, label in enumerate(signs):
        s.text(15 + k * 62, y, label, pt, brand, face)
    if variant == "delivery":
        s.text(15, y + 8, "白联：存根  红联：客户  黄联：财务", 6.5, brand)
    return s


def application_form(rng, split, dpi, variant):
    """A form of boxes: labels in the form's ink in one column, values in
    the next, a photo box, check boxes; "boxed" rules every box, "lined"
    draws only the lines to write on."""
    s = Sheet(rng, split, 210.0, 297.0, dpi)
    brand = ink(rng, split, w.pick(rng, ("blue", "red", "brown")))
    text = black(rng) if rng.random() < 0.6 else ink(rng, split, "blue")
    pt = float(rng.uniform(8.5, 10.5))
    rw = _rule_width(rng)
    title = w.pick(rng, ("入职申请表", "会员申请表", "开户申请书", "用印申请单", "报名登记表"))
    s.region(DOC_TITLE, s.text(105, 16, title, pt * 1.9, brand, "cjk_bold", "centre"))
    labels = [("姓名", w.person(rng)), ("性别", w.pick(rng, ("男", "女"))), ("出生日期", w.date(rng)),
              ("联系电话", w.phone(rng)), ("身份证号", w.digits(rng, 17) + w.pick(rng, ("X", "1", "6"))),
              ("工作单位", w.company(rng)), ("通讯地址", w.address(rng)), ("电子邮箱", f"user{w.digits(rng, 5)}@example.cn")]
    x0, y0 = 20.0, 30.0
    row_h = float(rng.uniform(9, 12))
    if variant == "boxed":
        cells = []
        for r, (a, b) in enumerate(labels):
            cells += [(r, 0, r + 1, 1, (a, brand), "centre"), (r, 1, r + 1, 2, b, "left")]
        s.table(x0, y0, np.array([32.0, 103.0]), [row_h] * len(labels), cells, brand, "all", text, pt, rw)
        s.rect((x0 + 140, y0, x0 + 170, y0 + 40), brand, rw)
        s.text(x0 + 155, y0 + 18, "照片", pt, brand, "cjk", "centre")
    else:
        for r, (a, b) in enumerate(labels):
            yy = y0 + r * row_h
            s.text(x0, yy + row_h / 2 - 2, a + "：", pt, brand)
            s.line(x0 + 22, yy + row_h - 2, x0 + 150, yy + row_h - 2, brand, rw)
            s.text(x0 + 25, yy + row_h / 2 - 2.5, b, pt, text)
    y = y0 + len(labels) * row_h + 8
    s.text(x0, y, "是否已婚：", pt, brand)
    s.text(x0 + 22, y, "□是  ☑否" if rng.random() < 0.5 else "☑是  □否", pt, text)
    y += 8
    s.text(x0, y, "申请人声明：", pt, brand)
    s.text(x0, y + 6, "本人承诺以上所填信息真实有效，如有虚假愿承担相应责任。", 7.0, brand)
    s.text(x0 + 95, y + 16, "申请人签字：", pt, brand)
    s.text(x0 + 120, y + 16, w.person(rng), pt, text)
    if rng.random() < 0.5:
        s.seal(x0 + 130, y + 14, 16, 16, w.company(rng)[:12], "★", w.digits(rng, 13))
    return s


KINDS = {
    "vat_invoice": (vat_invoice, ("paper_special", "paper_ordinary", "electronic", "full")),
    "till_slip": (till_slip, ("zh58", "en80", "zh80two")),
    "statement": (statement, ("bank_ruled", "bank_banded", "expense", "en_partial")),
    "order": (order, ("delivery", "po_zh", "po_en")),
    "form": (application_form, ("boxed", "lined")),
}
