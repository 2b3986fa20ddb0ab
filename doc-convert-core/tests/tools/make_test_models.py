#!/usr/bin/env python3
"""Writes the tiny ONNX models the conversion-core tests load.

Each model is a few operators with hand-chosen weights, so the tests know
exactly what it answers. Run with Debian's python3-onnx and python3-numpy:
    /usr/bin/python3 make_test_models.py <output folder>
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = [helper.make_opsetid("", 13)]


def save(graph, folder, name):
    model = helper.make_model(graph, opset_imports=OPSET, producer_name="quillo-tests")
    model.ir_version = 8
    onnx.checker.check_model(model)
    onnx.save(model, os.path.join(folder, name))


def const(name, array):
    return numpy_helper.from_array(np.asarray(array), name)


def engine_models(folder):
    # z = x - y: shows whether named inputs were reordered.
    graph = helper.make_graph(
        [helper.make_node("Sub", ["x", "y"], ["z"])], "sub",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 3]),
         helper.make_tensor_value_info("y", TensorProto.FLOAT, [1, 3])],
        [helper.make_tensor_value_info("z", TensorProto.FLOAT, [1, 3])])
    save(graph, folder, "engine_sub.onnx")

    # One pass-through per supported element type.
    types = [("f", TensorProto.FLOAT), ("i64", TensorProto.INT64),
             ("i32", TensorProto.INT32), ("u8", TensorProto.UINT8)]
    graph = helper.make_graph(
        [helper.make_node("Identity", [n], [n + "_out"]) for n, _ in types], "types",
        [helper.make_tensor_value_info(n, t, ["d"]) for n, t in types],
        [helper.make_tensor_value_info(n + "_out", t, ["d"]) for n, t in types])
    save(graph, folder, "engine_types.onnx")

    # A double output, which the engine does not hand out.
    graph = helper.make_graph(
        [helper.make_node("Cast", ["x"], ["d"], to=TensorProto.DOUBLE)], "double",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, [2])],
        [helper.make_tensor_value_info("d", TensorProto.DOUBLE, [2])])
    save(graph, folder, "engine_double_out.onnx")


def detection_models(folder):
    # Text probability = dark pixels: -4 x channel mean of the normalised input.
    for name, with_sigmoid in (("det_dark_prob.onnx", True), ("det_dark_logit.onnx", False)):
        nodes = [
            helper.make_node("ReduceMean", ["x"], ["m"], axes=[1], keepdims=1),
            helper.make_node("Mul", ["m", "k"], ["logit" if with_sigmoid else "map"]),
        ]
        if with_sigmoid:
            nodes.append(helper.make_node("Sigmoid", ["logit"], ["map"]))
        graph = helper.make_graph(
            nodes, "det",
            [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 3, "h", "w"])],
            [helper.make_tensor_value_info("map", TensorProto.FLOAT, [1, 1, "h", "w"])],
            [const("k", np.array(-4.0, dtype=np.float32))])
        save(graph, folder, name)


def recognition_model(folder):
    # Three classes over time steps of 4 columns, driven by the darkest value
    # d of each step (inputs are -1 black .. +1 white, 0 in the padding):
    # class 1 for near-black steps, blank for light steps, mid grey and the
    # padding; class 2 never wins.
    nodes = [
        helper.make_node("Neg", ["x"], ["nx"]),
        helper.make_node("MaxPool", ["nx"], ["pooled"], kernel_shape=[48, 4], strides=[1, 4]),
        helper.make_node("ReduceMax", ["pooled"], ["d4"], axes=[1], keepdims=1),
        helper.make_node("Squeeze", ["d4", "axes2"], ["d"]),
        helper.make_node("Mul", ["d", "minus3"], ["blank0"]),
        helper.make_node("Add", ["blank0", "blankBias"], ["blank"]),
        helper.make_node("Mul", ["d", "plus3"], ["dark0"]),
        helper.make_node("Add", ["dark0", "darkBias"], ["dark"]),
        helper.make_node("Mul", ["d", "zero"], ["never0"]),
        helper.make_node("Add", ["never0", "neverBias"], ["never"]),
        helper.make_node("Concat", ["blank", "dark", "never"], ["classesFirst"], axis=1),
        helper.make_node("Transpose", ["classesFirst"], ["logits"], perm=[0, 2, 1]),
        helper.make_node("Softmax", ["logits"], ["softmax_out"], axis=2),
    ]
    graph = helper.make_graph(
        nodes, "rec",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, ["n", 3, 48, "w"])],
        [helper.make_tensor_value_info("softmax_out", TensorProto.FLOAT, ["n", "t", 3])],
        [const("axes2", np.array([2], dtype=np.int64)),
         scalar_tensor("minus3", -3.0), scalar_tensor("blankBias", 0.1),
         scalar_tensor("plus3", 3.0), scalar_tensor("darkBias", -1.5),
         scalar_tensor("zero", 0.0), scalar_tensor("neverBias", -10.0)])
    save(graph, folder, "rec_dark.onnx")


def scalar_tensor(name, value):
    return const(name, np.array(value, dtype=np.float32))


def orientation_models(folder):
    # Constant answers whatever the page, one model per case.
    cases = {
        "orient_p90.onnx": [0.1, 0.7, 0.1, 0.1],
        "orient_low.onnx": [0.3, 0.5, 0.1, 0.1],
        "orient_logits90.onnx": [0.0, 3.0, 0.0, 0.0],
        "orient_near_prob.onnx": [0.00005, 0.99995, 0.0, 0.0],
        "orient_p180.onnx": [0.0, 0.0, 1.0, 0.0],
        "orient_p270.onnx": [0.0, 0.0, 0.0, 1.0],
        "orient_p0.onnx": [1.0, 0.0, 0.0, 0.0],
        "orient_class5.onnx": [0.1, 0.1, 0.1, 0.1, 0.1, 0.5],
    }
    for name, values in cases.items():
        nodes = [
            helper.make_node("ReduceMean", ["x"], ["m"], axes=[1, 2, 3], keepdims=0),
            helper.make_node("Mul", ["m", "zero"], ["z"]),
            helper.make_node("Add", ["z", "c"], ["probs"]),
        ]
        graph = helper.make_graph(
            nodes, "orient",
            [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 3, 224, 224])],
            [helper.make_tensor_value_info("probs", TensorProto.FLOAT, [1, len(values)])],
            [const("zero", np.zeros((1, 1), dtype=np.float32)),
             const("c", np.array([values], dtype=np.float32))])
        save(graph, folder, name)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    os.makedirs(folder, exist_ok=True)
    engine_models(folder)
    detection_models(folder)
    recognition_model(folder)
    orientation_models(folder)


if __name__ == "__main__":
    main()
