"""What business documents say: parties, tax numbers, banks, goods and
services, amounts in figures and in capital numerals, dates."""

CITIES = "北京 上海 深圳 杭州 成都 武汉 南京 苏州 广州 天津 重庆 西安 青岛 厦门 长沙 合肥 郑州 济南 宁波 昆明".split()
CORES = "华信 中科 恒达 瑞丰 博远 金桥 新创 天成 宏图 众合 东方 安泰 鼎盛 联创 智诚 远航 汇通 嘉禾 启明 长青".split()
TRADES = "信息技术 科技 贸易 电子 建筑工程 餐饮管理 物流 文化传媒 商贸 医疗器械 网络科技 软件 印务 酒店管理".split()
SUFFIXES = ("有限公司", "股份有限公司", "有限责任公司")
ROADS = "中山路 人民路 解放路 建设路 和平路 长江路 学府路 科技园路 滨江大道 文化路 新华路 江南大道".split()
DISTRICTS = "朝阳区 海淀区 浦东新区 南山区 西湖区 武侯区 江汉区 鼓楼区 天河区 高新区 雁塔区 市南区".split()
BANKS = ("中国工商银行", "中国建设银行", "中国银行", "招商银行", "交通银行", "中国农业银行", "兴业银行", "浦发银行")
SURNAMES = "王 李 张 刘 陈 杨 赵 黄 周 吴 徐 孙 马 朱 胡 郭 何 林 罗 高".split()
GIVEN = "伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 刚 桂".split()

# (category, name, variants, units, tax rates)
GOODS = [
    ("信息技术服务", "技术服务费", ("", "年度", "项目"), ("项", "次", ""), ("6%",)),
    ("信息技术服务", "软件维护费", ("", "V2.0"), ("年", "项"), ("6%",)),
    ("现代服务", "咨询服务费", ("",), ("次", "项"), ("6%",)),
    ("餐饮服务", "餐饮费", ("",), ("次", ""), ("6%", "1%")),
    ("住宿服务", "住宿费", ("标准间", "大床房"), ("天", "间"), ("6%", "3%")),
    ("纸制品", "复印纸", ("A4 70g", "A4 80g", "A3 70g"), ("箱", "包"), ("13%",)),
    ("计算机外部设备", "无线键盘", ("K380", "MK275"), ("个", "套"), ("13%",)),
    ("电子计算机", "笔记本电脑", ("ThinkPad E14", "X1"), ("台",), ("13%",)),
    ("运输服务", "国内道路货物运输服务", ("",), ("次", "吨"), ("9%",)),
    ("办公用品", "中性笔", ("0.5mm",), ("盒", "支"), ("13%",)),
    ("印刷品", "宣传册印刷", ("210*285",), ("本", "册"), ("13%",)),
    ("日用杂品", "清洁用品", ("",), ("批", "件"), ("13%",)),
    ("电信服务", "宽带服务费", ("100M",), ("月",), ("9%", "6%")),
    ("建筑服务", "工程服务", ("",), ("项",), ("9%",)),
    ("经纪代理服务", "旅游服务", ("",), ("人", "次"), ("6%", "免税")),
]
EN_GOODS = ("Printer paper A4 80g", "USB-C cable 1 m", "Desk lamp LED", "Consulting hours", "Office chair",
            "Toner cartridge 85A", "Shipping and handling", "Wireless mouse", "Notebook A5 ruled", "Monitor 24 in",
            "Cleaning service", "Software licence", "Coffee beans 1 kg", "Bottled water 24x", "Envelope C5")
EN_COMPANIES = ("Northwind Trading Ltd", "Harbour Office Supplies", "Bluebell Foods Co.", "Lakeside Printing",
                "Granite Systems Inc.", "Maple Logistics", "Crescent Hardware", "Silverline Catering")
EN_STREETS = ("Harbour Road", "King Street", "Market Lane", "Station Avenue", "Mill Road", "Church Street")
DIGITS = "零壹贰叁肆伍陆柒捌玖"


def pick(rng, seq):
    return seq[int(rng.integers(len(seq)))]


def company(rng):
    return pick(rng, CITIES) + pick(rng, CORES) + pick(rng, TRADES) + pick(rng, SUFFIXES)


def person(rng):
    return pick(rng, SURNAMES) + "".join(pick(rng, GIVEN) for _ in range(int(rng.integers(1, 3))))


def tax_id(rng):
    alphabet = "0123456789ABCDEFGHJKLMNPQRTUWXY"
    return "91" + "".join(pick(rng, alphabet) for _ in range(16))


def digits(rng, n):
    return "".join(str(int(d)) for d in rng.integers(0, 10, n))


def phone(rng):
    return f"0{rng.integers(10, 999)}-{digits(rng, 8)}" if rng.random() < 0.6 else "1" + digits(rng, 10)


def address(rng):
    return pick(rng, CITIES) + "市" + pick(rng, DISTRICTS) + pick(rng, ROADS) + f"{rng.integers(1, 999)}号"


def bank_account(rng):
    return pick(rng, BANKS) + pick(rng, CITIES) + pick(rng, ("分行", "支行", "营业部")) + " " + digits(rng, int(rng.integers(16, 20)))


def date(rng, style="zh"):
    y, m, d = 2026, int(rng.integers(1, 13)), int(rng.integers(1, 29))
    if style == "zh":
        return f"{y}年{m:02d}月{d:02d}日"
    if style == "iso":
        return f"{y}-{m:02d}-{d:02d}"
    return f"{d:02d}/{m:02d}/{y}"


def capital(v):
    """An amount in capital numerals, as a VAT invoice writes its total."""
    cents = int(round(v * 100))
    yuan, jiao, fen = cents // 100, cents // 10 % 10, cents % 10
    units = ["", "拾", "佰", "仟"]
    big = ["", "万", "亿"]
    out = ""
    if yuan == 0:
        out = "零"
    group = 0
    parts = []
    while yuan > 0:
        chunk, yuan = yuan % 10000, yuan // 10000
        s, zero = "", False
        for i in range(3, -1, -1):
            d = chunk // (10 ** i) % 10
            if d == 0:
                zero = bool(s)
            else:
                if zero:
                    s += "零"
                    zero = False
                s += DIGITS[d] + units[i]
        if s:
            parts.append(s + big[group])
        elif parts:
            parts.append("零")
        group += 1
    out += "".join(reversed(parts)).replace("零零", "零")
    out += "圆"
    if jiao == 0 and fen == 0:
        return out + "整"
    if jiao:
        out += DIGITS[jiao] + "角"
    elif fen:
        out += "零"
    if fen:
        out += DIGITS[fen] + "分"
    return out


def line_items(rng, count):
    """Invoice lines: (name, variant, unit, quantity, unit price, amount, rate, tax)."""
    items = []
    for _ in range(count):
        cat, name, variants, units, rates = GOODS[int(rng.integers(len(GOODS)))]
        qty = int(rng.integers(1, 50)) if rng.random() < 0.8 else round(float(rng.uniform(0.5, 20)), 2)
        price = round(float(rng.choice([rng.uniform(1, 100), rng.uniform(100, 5000)])), 2)
        amount = round(qty * price, 2)
        rate = pick(rng, rates)
        tax = 0.0 if rate == "免税" else round(amount * float(rate.rstrip("%")) / 100, 2)
        price_text = f"{price:.{int(rng.choice([2, 6, 8]))}f}".rstrip("0").rstrip(".") if rng.random() < 0.3 else f"{price:.2f}"
        items.append((f"*{cat}*{name}", pick(rng, variants), pick(rng, units), f"{qty}", price_text, amount, rate, tax))
    return items


def cipher(rng, count=4, width=27):
    """The password area's rows of digits and operators."""
    alphabet = "0123456789+-*/<>"
    return ["".join(pick(rng, alphabet) for _ in range(width)) for _ in range(count)]


def en_item(rng):
    return pick(rng, EN_GOODS)
