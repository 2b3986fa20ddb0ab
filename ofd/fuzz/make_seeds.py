#!/usr/bin/env python3
"""Writes a few small OFD packages as a starting corpus for the fuzz target
(committed in ofd_seeds/: python3 make_seeds.py ofd_seeds)."""
import io
import struct
import sys
import zipfile
import zlib
from pathlib import Path

NS = 'xmlns:ofd="http://www.ofdspec.org/2016"'


def png(width, height, rgba):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def package(objects, res="", common="", template=None, extra=None):
    files = {
        "OFD.xml": f'<ofd:OFD {NS} Version="1.1"><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>',
        "Doc_0/Document.xml": f'<ofd:Document {NS}><ofd:CommonData><ofd:PageArea><ofd:PhysicalBox>0 0 100 80</ofd:PhysicalBox>'
                              f'</ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>{common}</ofd:CommonData>'
                              f'<ofd:Pages><ofd:Page ID="1" BaseLoc="Pages/Page_0/Content.xml"/></ofd:Pages></ofd:Document>',
        "Doc_0/PublicRes.xml": f'<ofd:Res {NS} BaseLoc="Res">{res}</ofd:Res>',
        "Doc_0/Pages/Page_0/Content.xml": f'<ofd:Page {NS}>{template or ""}<ofd:Content><ofd:Layer ID="2">{objects}'
                                          f'</ofd:Layer></ofd:Content></ofd:Page>',
    }
    files.update(extra or {})
    return files


def as_zip(files):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in files.items():
            archive.writestr(name, content)
    return buffer.getvalue()


def as_list(files):
    """The target's unpacked form: "@@name" line, then the content."""
    parts = []
    for name, content in files.items():
        body = content if isinstance(content, bytes) else content.encode()
        parts.append(b"@@" + name.encode() + b"\n" + body)
    return b"\n".join(parts)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    draw = ('<ofd:DrawParams><ofd:DrawParam ID="5" LineWidth="0.5" Join="Round"><ofd:StrokeColor Value="200 0 0"/>'
            '</ofd:DrawParam><ofd:DrawParam ID="6" Relative="5"><ofd:FillColor Value="0 0 255" Alpha="128"/>'
            '</ofd:DrawParam></ofd:DrawParams>')
    media = ('<ofd:MultiMedias><ofd:MultiMedia ID="7" Type="Image"><ofd:MediaFile>a.png</ofd:MediaFile>'
             '</ofd:MultiMedia></ofd:MultiMedias>')
    fonts = '<ofd:Fonts><ofd:Font ID="8" FontName="unifont"/></ofd:Fonts>'
    seeds = {
        "paths": package('<ofd:PathObject Boundary="0 0 100 80" DrawParam="6" Fill="true"><ofd:AbbreviatedData>'
                         'M 10 10 L 90 10 Q 95 40 90 70 C 60 80 40 80 10 70 A 5 5 0 1 1 10 10 Z</ofd:AbbreviatedData>'
                         '</ofd:PathObject>', draw),
        "figures": package('<ofd:PathObject ID="1" Boundary="0 0 100 80" DrawParam="6" Fill="true"><ofd:AbbreviatedData>'
                           'S 10 10 L 90 10 B 95 40 90 60 90 70 C S 20 20 Q 30 5 40 20 A 5 5 0 1 1 20 20 C'
                           '</ofd:AbbreviatedData></ofd:PathObject><ofd:PathObject ID="2"><ofd:AbbreviatedData>S 1 L 2'
                           '</ofd:AbbreviatedData></ofd:PathObject><ofd:TextObject ID="3" Boundary="1 2" Font="8">'
                           '<ofd:TextCode>x</ofd:TextCode></ofd:TextObject>', draw),
        "image": package('<ofd:ImageObject ResourceID="7" Boundary="10 10 40 30" CTM="30 10 -10 30 5 0"/>'
                         '<ofd:ImageObject ResourceID="7" Boundary="50 40 40 30"/>', media,
                         extra={"Doc_0/Res/a.png": png(4, 3, (255, 0, 0, 200))}),
        "text": package('<ofd:TextObject Boundary="5 5 90 20" Font="8" Size="6" HScale="80" CTM="1 0.2 0 1 0 0">'
                        '<ofd:CGTransform CodePosition="1" CodeCount="2"><ofd:Glyphs>36 37</ofd:Glyphs></ofd:CGTransform>'
                        '<ofd:FillColor Value="0 128 0"/><ofd:TextCode X="1" Y="6" DeltaX="g 3 4 5" DeltaY="1">Abcd</ofd:TextCode>'
                        '</ofd:TextObject>', fonts),
        "template": package('<ofd:PageBlock><ofd:PageBlock><ofd:PathObject><ofd:AbbreviatedData>M 0 0 L 100 80'
                            '</ofd:AbbreviatedData></ofd:PathObject></ofd:PageBlock></ofd:PageBlock>', draw,
                            common='<ofd:TemplatePage ID="3" BaseLoc="Tpl.xml"/>',
                            template='<ofd:Template TemplateID="3" ZOrder="Foreground"/>',
                            extra={"Doc_0/Tpl.xml": f'<ofd:Page {NS}><ofd:Template TemplateID="3"/><ofd:Content>'
                                                    f'<ofd:Layer DrawParam="5"><ofd:PathObject><ofd:AbbreviatedData>'
                                                    f'M 5 5 L 50 50</ofd:AbbreviatedData></ofd:PathObject></ofd:Layer>'
                                                    f'</ofd:Content></ofd:Page>'}),
    }
    for name, files in seeds.items():
        (out / f"{name}.ofd").write_bytes(as_zip(files))
        (out / f"{name}.list").write_bytes(as_list(files))


if __name__ == "__main__":
    main()
