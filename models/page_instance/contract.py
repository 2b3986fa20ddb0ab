#!/usr/bin/env python3
"""Runs the program's own page-finding tests (ShippedModels, ShippedSegmenter
in doc-imaging-tests) on a checkpoint before it replaces a shipped file: the
checkpoint is exported into a copy of the shipped packages in a temporary
folder and the built test binary pointed at it.
    /usr/bin/python3 contract.py [--sizes 512,640] [--build ../../build] [--dump folder] checkpoint...
Prints each scene's mask IoU per input and whether the tests pass. With one
size, only that input's file is replaced and the other stays as shipped, as
export.py does with a size.
--dump keeps the scenes' photos, drawn masks and found masks as PNGs.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import xml.etree.ElementTree as ET

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import export  # noqa: E402
from net import chosen_form, chosen_views, mirror_options, trained_net  # noqa: E402

SHIPPED = os.path.join(HERE, "..", "shipped")
warnings.filterwarnings("ignore", category=UserWarning)  # the exporter's shape-inference notes
FILTER = "ShippedModels.PageInstance*:Scenes/ShippedSegmenter.*"


def check(checkpoint, binary, sizes, dump="", mirror="", views=("mirror",)):
    net = trained_net(checkpoint, mirror=mirror, views=views)
    with tempfile.TemporaryDirectory(prefix="page-contract-") as root:
        shutil.copytree(SHIPPED, root, dirs_exist_ok=True)
        package = os.path.join(root, "ONNX", "vision", "page_instance_v1")
        for size in sorted({s for _, s in export.VARIANTS} & set(sizes)):
            name = f"page_instance_v1_{size}.onnx"
            path = os.path.join(package, name)
            export.export(net, size, path)
            for manifest_name in (m for m, s in export.VARIANTS if s == size):
                with open(os.path.join(package, manifest_name), "w") as f:
                    json.dump(export.manifest(name, size, path), f, indent=2)
        # The decoding thresholds as export.py would ship them with the network.
        with open(os.path.join(package, "calibration.json"), "w") as f:
            json.dump(export.CALIBRATION, f, indent=2)
            f.write("\n")
        report = os.path.join(root, "report.xml")
        env = dict(os.environ, QUILLO_SHIPPED_MODELS_DIR=root, QT_QPA_PLATFORM="offscreen")
        if dump:
            os.makedirs(dump, exist_ok=True)
            env["QUILLO_SCENE_DUMP_DIR"] = os.path.abspath(dump)
        run = subprocess.run([binary, f"--gtest_filter={FILTER}", f"--gtest_output=xml:{report}"], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        failed = []
        for case in ET.parse(report).getroot().iter("testcase"):
            # gtest writes recorded properties as attributes or, newer, as <property> children
            named = dict(case.attrib)
            named.update({p.get("name"): p.get("value") for p in case.iter("property")})
            figures = {k: float(v) for k, v in named.items() if k.startswith("iou_")}
            ok = case.find("failure") is None
            if not ok:
                failed.append(case.get("name"))
            shown = " ".join(f"{k[4:]}={v:.4f}" for k, v in sorted(figures.items()))
            print(f"  {'pass' if ok else 'FAIL'} {case.get('name')} {shown}", flush=True)
            for failure in case.iter("failure"):
                print("    " + (failure.get("message") or "").replace("\n", "\n    "), flush=True)
        print(f"{checkpoint}: {'passes' if run.returncode == 0 else 'fails ' + ', '.join(failed)}", flush=True)
        return run.returncode == 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoints", nargs="+")
    ap.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    ap.add_argument("--dump", default="")
    ap.add_argument("--sizes", default="512,640", help="inputs whose file the checkpoint replaces")
    mirror_options(ap)
    args = ap.parse_args()
    torch.set_num_threads(1)
    binary = os.path.join(args.build, "tests", "doc-imaging-tests")
    ok = all([check(c, binary, [int(v) for v in args.sizes.split(",")], args.dump,
                      chosen_form(args), chosen_views(args)) for c in args.checkpoints])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
