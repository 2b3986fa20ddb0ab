#!/usr/bin/env python3
"""Writes tiny ONNX models whose outputs are constants given by a test.

The tests of the layout detector and the table recogniser describe each model
in a JSON file: its float inputs (name and shape) and its outputs (name,
shape, element type "float" or "int64", values in row-major order). Every
float output is computed as 0 x mean(first input) + constant, so the model
reads its input like a real network would. A "guard" (an input of two values
and a product) makes the run fail unless the two values multiply to the
product, for tests that need a model to fail on one input only. Run with
Debian's python3-onnx:
    /usr/bin/python3 make_constant_models.py <models.json>
"""
import json
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = [helper.make_opsetid("", 13)]


def build(model):
    inputs = [helper.make_tensor_value_info(i["name"], TensorProto.FLOAT, i["shape"]) for i in model["inputs"]]
    nodes = []
    initializers = [numpy_helper.from_array(np.array(0.0, dtype=np.float32), "zero")]
    outputs = []
    if model["inputs"]:
        first = model["inputs"][0]["name"]
        nodes.append(helper.make_node("ReduceMean", [first], ["input_mean"], keepdims=0))
        guard = model.get("guard")
        nodes.append(helper.make_node("Mul", ["input_mean", "zero"], ["input_zero" if not guard else "unguarded_zero"]))
        if guard:
            # Reshaping `product` zeros to the guard input's two values fails unless they fit.
            initializers.append(numpy_helper.from_array(np.array([2], dtype=np.int64), "guard_pair"))
            initializers.append(numpy_helper.from_array(np.zeros(guard["product"], dtype=np.float32), "guard_zeros"))
            nodes += [
                helper.make_node("Cast", [guard["input"]], ["guard_int"], to=TensorProto.INT64),
                helper.make_node("Reshape", ["guard_int", "guard_pair"], ["guard_shape"]),
                helper.make_node("Reshape", ["guard_zeros", "guard_shape"], ["guard_grid"]),
                helper.make_node("ReduceMean", ["guard_grid"], ["guard_mean"], keepdims=0),
                helper.make_node("Add", ["unguarded_zero", "guard_mean"], ["input_zero"]),
            ]
    for n, out in enumerate(model["outputs"]):
        shape = out["shape"]
        is_int = out.get("type", "float") == "int64"
        dtype = np.int64 if is_int else np.float32
        values = np.array(out.get("values", []), dtype=dtype)
        count = int(np.prod(shape)) if shape else 1
        if values.size == 0:
            values = np.zeros(count, dtype=dtype)
        if values.size != count:
            raise SystemExit("output %s: %d values for shape %s" % (out["name"], values.size, shape))
        constant = "const_%d" % n
        initializers.append(numpy_helper.from_array(values.reshape(shape), constant))
        if is_int or not model["inputs"]:
            nodes.append(helper.make_node("Identity", [constant], [out["name"]]))
        else:
            nodes.append(helper.make_node("Add", ["input_zero", constant], [out["name"]]))
        element = TensorProto.INT64 if is_int else TensorProto.FLOAT
        outputs.append(helper.make_tensor_value_info(out["name"], element, shape))
    graph = helper.make_graph(nodes, "constant", inputs, outputs, initializers)
    onnx_model = helper.make_model(graph, opset_imports=OPSET, producer_name="quillo-tests")
    onnx_model.ir_version = 8
    onnx.checker.check_model(onnx_model)
    onnx.save(onnx_model, model["path"])


def main():
    with open(sys.argv[1], encoding="utf-8") as description:
        for model in json.load(description)["models"]:
            build(model)


if __name__ == "__main__":
    main()
