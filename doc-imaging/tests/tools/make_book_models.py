#!/usr/bin/env python3
"""Writes the tiny ONNX stand-ins of the book clean-up models.

The real networks do not exist here, so each stand-in computes a simple,
known answer on the 320 x 320 NHWC proxies:
  page_content_v1.onnx    "image_gray" -> "content_mask": 1 on dark ink,
                          0 on paper;
  hand_occlusion_v1.onnx  "image_rgba" -> "occlusion_mask": 1 on warm,
                          skin-like colour (red well above blue), else 0;
  page_repair_v1.onnx     "image_and_mask" -> "repaired_rgba": the picture
                          with the masked pixels replaced by a fixed cream;
plus variants that break the output contract (NaN, three channels, a
missing output name) and an occlusion model that never fires.
Run with Debian's python3-onnx and python3-numpy:
    /usr/bin/python3 make_book_models.py <output folder>
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = [helper.make_opsetid("", 13)]
S = 320
CREAM = [0.90, 0.86, 0.74]


def save(graph, path):
    model = helper.make_model(graph, opset_imports=OPSET, producer_name="quillo-tests")
    model.ir_version = 8
    onnx.checker.check_model(model)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    onnx.save(model, path)


def const(name, array, dtype=np.float32):
    return numpy_helper.from_array(np.asarray(array, dtype=dtype), name)


def info(name, channels):
    return helper.make_tensor_value_info(name, TensorProto.FLOAT, [1, S, S, channels])


def content_model(path):
    """content = clip((0.5 - grey) * 20, 0, 1)."""
    nodes = [
        helper.make_node("Sub", ["half", "image_gray"], ["dark"]),
        helper.make_node("Mul", ["dark", "gain"], ["scaled"]),
        helper.make_node("Clip", ["scaled", "zero", "one"], ["content_mask"]),
    ]
    save(helper.make_graph(nodes, "page_content", [info("image_gray", 1)], [info("content_mask", 1)],
                           [const("half", 0.5), const("gain", 20.0), const("zero", 0.0), const("one", 1.0)]), path)


def occlusion_model(path, output_name="occlusion_mask", never=False):
    """occlusion = clip((R - B - 0.15) * 10, 0, 1); `never` multiplies by 0."""
    nodes = [
        helper.make_node("Slice", ["image_rgba", "r0", "r1", "axis"], ["red"]),
        helper.make_node("Slice", ["image_rgba", "b0", "b1", "axis"], ["blue"]),
        helper.make_node("Sub", ["red", "blue"], ["warm"]),
        helper.make_node("Sub", ["warm", "offset"], ["shifted"]),
        helper.make_node("Mul", ["shifted", "gain"], ["scaled"]),
        helper.make_node("Clip", ["scaled", "zero", "one"], ["clipped"]),
        helper.make_node("Mul", ["clipped", "enable"], [output_name]),
    ]
    inits = [const("r0", [0], np.int64), const("r1", [1], np.int64), const("b0", [2], np.int64),
             const("b1", [3], np.int64), const("axis", [3], np.int64), const("offset", 0.15),
             const("gain", 10.0), const("zero", 0.0), const("one", 1.0), const("enable", 0.0 if never else 1.0)]
    save(helper.make_graph(nodes, "hand_occlusion", [info("image_rgba", 4)], [info(output_name, 1)], inits), path)


def repair_model(path, channels=4, poison=False):
    """rgb * (1 - m) + cream * m, then the mask as fourth channel; `poison`
    adds NaN everywhere, `channels` 3 drops the fourth channel."""
    nodes = [
        helper.make_node("Slice", ["image_and_mask", "c0", "c3", "axis"], ["rgb"]),
        helper.make_node("Slice", ["image_and_mask", "c3", "c4", "axis"], ["mask"]),
        helper.make_node("Sub", ["one", "mask"], ["keep"]),
        helper.make_node("Mul", ["rgb", "keep"], ["kept"]),
        helper.make_node("Mul", ["cream", "mask"], ["painted"]),
        helper.make_node("Add", ["kept", "painted"], ["repaired_rgb"]),
        helper.make_node("Add", ["repaired_rgb", "poison"], ["poisoned"]),
    ]
    if channels == 4:
        nodes.append(helper.make_node("Concat", ["poisoned", "mask"], ["repaired_rgba"], axis=3))
    else:
        nodes.append(helper.make_node("Identity", ["poisoned"], ["repaired_rgba"]))
    inits = [const("c0", [0], np.int64), const("c3", [3], np.int64), const("c4", [4], np.int64),
             const("axis", [3], np.int64), const("one", 1.0), const("cream", CREAM),
             const("poison", float("nan") if poison else 0.0)]
    save(helper.make_graph(nodes, "page_repair", [info("image_and_mask", 4)], [info("repaired_rgba", channels)],
                           inits), path)


def main():
    folder = sys.argv[1]
    content_model(os.path.join(folder, "page_content_v1.onnx"))
    occlusion_model(os.path.join(folder, "hand_occlusion_v1.onnx"))
    occlusion_model(os.path.join(folder, "hand_occlusion_never.onnx"), never=True)
    occlusion_model(os.path.join(folder, "hand_occlusion_renamed.onnx"), output_name="hands")
    repair_model(os.path.join(folder, "page_repair_v1.onnx"))
    repair_model(os.path.join(folder, "page_repair_nan.onnx"), poison=True)
    repair_model(os.path.join(folder, "page_repair_rgb.onnx"), channels=3)


if __name__ == "__main__":
    main()
