#!/usr/bin/env python3
"""Writes the tiny ONNX models the page detection tests load.

None of the real networks exists here, so each stand-in computes a simple,
known answer from its input with a handful of operators:
  segmenter/  page instance networks: bright paper on a dark desk, one
              instance per image half, plus constant-output variants whose
              outputs break the decoding contract on purpose;
  orientation/ a 4-score classifier: the direction of the text lines and the
              side holding the heading decide;
  geometry/   page geometry networks returning a constant control grid;
  pipeline/   document pipeline networks on the 320 x 320 "image_rgba"
              contract: illumination fields, black-level gates and maps,
              backward coordinate fields for straightening.
Run with Debian's python3-onnx and python3-numpy:
    /usr/bin/python3 make_test_models.py <output folder>
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = [helper.make_opsetid("", 13)]
SEG_SIZE = 512


def save(graph, path):
    model = helper.make_model(graph, opset_imports=OPSET, producer_name="quillo-tests")
    model.ir_version = 8
    onnx.checker.check_model(model)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    onnx.save(model, path)


def const(name, array, dtype=np.float32):
    return numpy_helper.from_array(np.asarray(array, dtype=dtype), name)


def threshold_segmenter(path):
    """Input: planar BGR scaled to 0..1 (manifest mean 0, std 255).
    Paper = channel mean above 0.55; instance 0 is the right half of the
    square, instance 1 the left half (deliberately right to left, so the
    segmenter has to reorder). Boxes are the extent of each instance mask."""
    s = SEG_SIZE
    ramp = np.arange(s, dtype=np.float32)
    right = (ramp >= s / 2).astype(np.float32)
    halves = np.stack([right, 1.0 - right]).reshape(1, 2, 1, s)
    nodes = [
        helper.make_node("ReduceMean", ["image"], ["grey"], axes=[1], keepdims=1),
        helper.make_node("Greater", ["grey", "paper_level"], ["bright_b"]),
        helper.make_node("Cast", ["bright_b"], ["bright"], to=TensorProto.FLOAT),
        helper.make_node("Mul", ["bright", "halves"], ["masks"]),  # [1,2,S,S]
        # Column and row profiles of each instance.
        helper.make_node("ReduceMax", ["masks"], ["cols"], axes=[2], keepdims=0),  # [1,2,S]
        helper.make_node("ReduceMax", ["masks"], ["rows"], axes=[3], keepdims=0),  # [1,2,S]
        helper.make_node("ReduceMax", ["cols"], ["present"], axes=[2], keepdims=1),  # [1,2,1]
    ]
    for axis_name, profile in (("x", "cols"), ("y", "rows")):
        nodes += [
            helper.make_node("Mul", [profile, "ramp"], [f"{axis_name}_on"]),
            helper.make_node("Sub", ["one", profile], [f"{axis_name}_off"]),
            helper.make_node("Mul", [f"{axis_name}_off", "big"], [f"{axis_name}_far"]),
            helper.make_node("Add", [f"{axis_name}_on", f"{axis_name}_far"], [f"{axis_name}_low_src"]),
            helper.make_node("ReduceMin", [f"{axis_name}_low_src"], [f"{axis_name}1"], axes=[2], keepdims=1),
            helper.make_node("ReduceMax", [f"{axis_name}_on"], [f"{axis_name}2"], axes=[2], keepdims=1),
        ]
    nodes += [
        helper.make_node("Mul", ["present", "score_value"], ["score"]),
        helper.make_node("Concat", ["x1", "y1", "x2", "y2", "score"], ["dets"], axis=2),  # [1,2,5]
        helper.make_node("Mul", ["present", "zero"], ["labels3"]),
        helper.make_node("Squeeze", ["labels3", "squeeze_axis"], ["labels"]),
    ]
    graph = helper.make_graph(
        nodes, "threshold_segmenter",
        [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, s, s])],
        [helper.make_tensor_value_info("dets", TensorProto.FLOAT, [1, 2, 5]),
         helper.make_tensor_value_info("labels", TensorProto.FLOAT, [1, 2]),
         helper.make_tensor_value_info("masks", TensorProto.FLOAT, [1, 2, s, s])],
        [const("paper_level", 0.55), const("halves", halves), const("ramp", ramp),
         const("one", 1.0), const("big", float(s)), const("score_value", 0.9), const("zero", 0.0),
         const("squeeze_axis", [2], np.int64)])
    save(graph, path)


def constant_segmenter(path, dets, labels, masks, size=SEG_SIZE):
    """Ignores its input and returns the given arrays."""
    nodes = [
        helper.make_node("Identity", ["dets_c"], ["dets"]),
        helper.make_node("Identity", ["labels_c"], ["labels"]),
        helper.make_node("Identity", ["masks_c"], ["masks"]),
    ]
    graph = helper.make_graph(
        nodes, "constant_segmenter",
        [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, size, size])],
        [helper.make_tensor_value_info("dets", TensorProto.FLOAT, list(np.shape(dets))),
         helper.make_tensor_value_info("labels", TensorProto.FLOAT, list(np.shape(labels))),
         helper.make_tensor_value_info("masks", TensorProto.FLOAT, list(np.shape(masks)))],
        [const("dets_c", dets), const("labels_c", labels), const("masks_c", masks)])
    save(graph, path)


def rect_mask(size, x0, y0, x1, y1):
    m = np.zeros((size, size), dtype=np.float32)
    m[y0:y1, x0:x1] = 1.0
    return m


def segmenter_variants(folder):
    s = SEG_SIZE
    threshold_segmenter(os.path.join(folder, "threshold_halves.onnx"))

    page = rect_mask(s, 100, 80, 400, 460)
    box = [100, 80, 399, 459, 0.9]
    # The same page twice: the second is a duplicate of the first.
    constant_segmenter(os.path.join(folder, "duplicate_pages.onnx"),
                       [[box, box]], [[0, 0]], np.stack([page, page])[None])
    # A page whose mask holds a second, smaller blob and a pinhole.
    blobs = page.copy()
    blobs[10:40, 10:40] = 1.0
    blobs[200:203, 200:203] = 0.0
    constant_segmenter(os.path.join(folder, "two_blobs.onnx"), [[box]], [[0]], blobs[None, None])
    # Labels 0.4 (a page), 0.5 and -0.5 (not pages); score exactly at the threshold.
    third = rect_mask(s, 420, 80, 500, 460)
    constant_segmenter(os.path.join(folder, "label_rounding.onnx"),
                       [[box, box, [420, 80, 499, 459, 0.5]]], [[0.5, -0.5, 0.4]],
                       np.stack([page, page, third])[None])
    # A box wholly right of a small image collapses after clamping.
    constant_segmenter(os.path.join(folder, "collapsed_box.onnx"),
                       [[[600, 10, 700, 50, 0.9]]], [[0]], page[None, None])
    # Invalid outputs.
    nan_box = [[[100, 80, float("nan"), 459, 0.9]]]
    constant_segmenter(os.path.join(folder, "nan_output.onnx"), nan_box, [[0]], page[None, None])
    constant_segmenter(os.path.join(folder, "wrong_shape.onnx"), [[box[:4]]], [[0]], page[None, None])
    # Fewer masks than boxes: N follows the masks.
    constant_segmenter(os.path.join(folder, "fewer_masks.onnx"), [[box, box]], [[0, 0]], page[None, None])
    # An empty batch: the boxes name two detections but hold no data.
    constant_segmenter(os.path.join(folder, "empty_batch.onnx"), np.zeros((0, 1, 5), dtype=np.float32), [[0]],
                       page[None, None])
    # Two slits cut down from the page's top edge, 1 and 7 pixels wide.
    notched = page.copy()
    notched[80:200, 200] = 0.0
    notched[80:200, 300:307] = 0.0
    constant_segmenter(os.path.join(folder, "notches.onnx"), [[box]], [[0]], notched[None, None])
    # 128 x 128 and 128 x 127 pages: exactly at and just below an area floor
    # of 1/16 of the 512 x 512 input.
    constant_segmenter(os.path.join(folder, "area_floor.onnx"),
                       [[[50, 50, 177, 177, 0.9], [300, 300, 427, 426, 0.9]]], [[0, 0]],
                       np.stack([rect_mask(s, 50, 50, 178, 178), rect_mask(s, 300, 300, 428, 427)])[None])
    # Inside a 100 x 100 page, masks of 75 % and 74 % of it: their IoU with
    # it is exactly 0.75 and just below.
    constant_segmenter(os.path.join(folder, "nested_pages.onnx"),
                       [[[100, 100, 199, 199, 0.9], [100, 100, 199, 174, 0.9], [100, 100, 199, 173, 0.9]]],
                       [[0, 0, 0]],
                       np.stack([rect_mask(s, 100, 100, 200, 200), rect_mask(s, 100, 100, 200, 175),
                                 rect_mask(s, 100, 100, 200, 174)])[None])


def orientation_model(path):
    """Scores for [0, 90, 180, 270] degrees: text lines running across the
    view (ink rows vary more than ink columns) choose between 0 and 180 by
    which of top and bottom holds more ink (the heading); lines running down
    choose between 90 and 270 by right and left."""
    n = 224
    ramp = (np.arange(n, dtype=np.float32) / (n - 1))
    nodes = [
        # Undo the red channel's normalisation and take darkness.
        helper.make_node("Slice", ["x", "c_start", "c_end", "c_axis"], ["red"]),
        helper.make_node("Mul", ["red", "red_std"], ["red_scaled"]),
        helper.make_node("Add", ["red_scaled", "red_mean"], ["value"]),
        helper.make_node("Sub", ["one", "value"], ["dark"]),  # [1,1,n,n]
        helper.make_node("ReduceSum", ["dark", "hw_axes"], ["total_raw"], keepdims=0),
        helper.make_node("Add", ["total_raw", "eps"], ["total"]),
    ]
    # Variance of the row profile and of the column profile.
    for name, axis in (("rows", 3), ("cols", 2)):
        nodes += [
            helper.make_node("ReduceMean", ["dark"], [f"{name}_profile"], axes=[axis], keepdims=1),
            helper.make_node("ReduceMean", [f"{name}_profile"], [f"{name}_mean"], axes=[2, 3], keepdims=1),
            helper.make_node("Sub", [f"{name}_profile", f"{name}_mean"], [f"{name}_centred"]),
            helper.make_node("Mul", [f"{name}_centred", f"{name}_centred"], [f"{name}_sq"]),
            helper.make_node("ReduceMean", [f"{name}_sq"], [f"{name}_var4"], axes=[2, 3], keepdims=0),  # [1,1]
        ]
    nodes += [
        helper.make_node("Add", ["rows_var4", "cols_var4"], ["var_sum_raw"]),
        helper.make_node("Add", ["var_sum_raw", "tiny"], ["var_sum"]),
        helper.make_node("Div", ["rows_var4", "var_sum"], ["across"]),
        helper.make_node("Div", ["cols_var4", "var_sum"], ["down"]),
    ]
    weights = {
        "top": ("y_ramp", True), "right": ("x_ramp", False),
        "bottom": ("y_ramp", False), "left": ("x_ramp", True),
    }
    for name, (ramp_name, inverted) in weights.items():
        weight = f"{name}_w"
        if inverted:
            nodes.append(helper.make_node("Sub", ["one", ramp_name], [weight]))
        else:
            nodes.append(helper.make_node("Identity", [ramp_name], [weight]))
        nodes += [
            helper.make_node("Mul", ["dark", weight], [f"{name}_ink"]),
            helper.make_node("ReduceSum", [f"{name}_ink", "hw_axes"], [f"{name}_sum"], keepdims=0),
            helper.make_node("Div", [f"{name}_sum", "total"], [f"{name}_share"]),
        ]
    nodes += [
        helper.make_node("Sub", ["top_share", "bottom_share"], ["up"]),
        helper.make_node("Sub", ["right_share", "left_share"], ["turned"]),
        helper.make_node("Mul", ["across", "up"], ["s0"]),
        helper.make_node("Mul", ["down", "turned"], ["s1"]),
        helper.make_node("Neg", ["s0"], ["s2"]),
        helper.make_node("Neg", ["s1"], ["s3"]),
        helper.make_node("Concat", ["s0", "s1", "s2", "s3"], ["shares"], axis=1),  # [1,4]
        helper.make_node("Mul", ["shares", "gain"], ["scores"]),
    ]
    graph = helper.make_graph(
        nodes, "ink_orientation",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 3, n, n])],
        [helper.make_tensor_value_info("scores", TensorProto.FLOAT, [1, 4])],
        [const("c_start", [0], np.int64), const("c_end", [1], np.int64), const("c_axis", [1], np.int64),
         const("red_std", 0.229), const("red_mean", 0.485), const("one", 1.0), const("eps", 1e-3),
         const("tiny", 1e-9), const("y_ramp", ramp.reshape(1, 1, n, 1)), const("x_ramp", ramp.reshape(1, 1, 1, n)),
         const("gain", 60.0), const("hw_axes", [2, 3], np.int64)])
    save(graph, path)


def constant_orientation(path, scores):
    """Returns the given scores for every view."""
    scores = np.asarray([scores], dtype=np.float32)
    graph = helper.make_graph(
        [helper.make_node("Identity", ["scores_c"], ["scores"])], "constant_orientation",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 3, 224, 224])],
        [helper.make_tensor_value_info("scores", TensorProto.FLOAT, list(scores.shape))],
        [const("scores_c", scores)])
    save(graph, path)


def orientation_variants(folder):
    orientation_model(os.path.join(folder, "ink_orientation.onnx"))
    # Probabilities that already sum to 1: divided by their sum, no softmax.
    constant_orientation(os.path.join(folder, "probabilities_90.onnx"), [0.1, 0.7, 0.1, 0.1])
    # 90 and 270 tie: the lower index wins.
    constant_orientation(os.path.join(folder, "tie_90_270.onnx"), [0.1, 0.4, 0.1, 0.4])
    # The best of five scores lies beyond the four classes.
    constant_orientation(os.path.join(folder, "five_scores.onnx"), [0.1, 0.1, 0.1, 0.1, 3.0])
    constant_orientation(os.path.join(folder, "three_scores.onnx"), [0.1, 0.1, 3.0])
    dark_view_orientation(os.path.join(folder, "dark_view_votes.onnx"))


def dark_view_orientation(path):
    """Views whose crop is more than 15 % dark answer 0 degrees firmly
    ([0.9, 0.025, 0.05, 0.025], margin 0.85); all others lean to 180 degrees
    ([0.3, 0.1, 0.5, 0.1], margin 0.2). Both rows are probabilities."""
    n = 224
    firm = np.asarray([[0.9, 0.025, 0.05, 0.025]], dtype=np.float32)
    lean = np.asarray([[0.3, 0.1, 0.5, 0.1]], dtype=np.float32)
    nodes = [
        helper.make_node("Slice", ["x", "c_start", "c_end", "c_axis"], ["red"]),
        helper.make_node("Mul", ["red", "red_std"], ["red_scaled"]),
        helper.make_node("Add", ["red_scaled", "red_mean"], ["value"]),
        helper.make_node("Sub", ["one", "value"], ["dark"]),
        helper.make_node("ReduceMean", ["dark"], ["darkness"], keepdims=0),
        helper.make_node("Greater", ["darkness", "dark_level"], ["is_dark_b"]),
        helper.make_node("Cast", ["is_dark_b"], ["is_dark"], to=TensorProto.FLOAT),
        helper.make_node("Mul", ["is_dark", "firm_minus_lean"], ["shift"]),
        helper.make_node("Add", ["lean", "shift"], ["scores"]),
    ]
    graph = helper.make_graph(
        nodes, "dark_view_orientation",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 3, n, n])],
        [helper.make_tensor_value_info("scores", TensorProto.FLOAT, [1, 4])],
        [const("c_start", [0], np.int64), const("c_end", [1], np.int64), const("c_axis", [1], np.int64),
         const("red_std", 0.229), const("red_mean", 0.485), const("one", 1.0), const("dark_level", 0.15),
         const("lean", lean), const("firm_minus_lean", firm - lean)])
    save(graph, path)


def geometry_model(path, grid, aspect=1.0, grid_name="control_grid", aspect_shape=(1,)):
    nodes = [
        helper.make_node("Identity", ["grid_c"], [grid_name]),
        helper.make_node("Identity", ["aspect_c"], ["page_aspect"]),
    ]
    grid = np.asarray(grid, dtype=np.float32)
    graph = helper.make_graph(
        nodes, "constant_geometry",
        [helper.make_tensor_value_info("image_rgba", TensorProto.FLOAT, [1, 192, 144, 4])],
        [helper.make_tensor_value_info(grid_name, TensorProto.FLOAT, list(grid.shape)),
         helper.make_tensor_value_info("page_aspect", TensorProto.FLOAT, list(aspect_shape))],
        [const("grid_c", grid), const("aspect_c", np.full(aspect_shape, aspect, dtype=np.float32))])
    save(graph, path)


def lattice(u0, u1, v0, v1, n=25):
    u = np.linspace(u0, u1, n, dtype=np.float32)
    v = np.linspace(v0, v1, n, dtype=np.float32)
    g = np.zeros((1, n, n, 2), dtype=np.float32)
    g[0, :, :, 0] = u[None, :]
    g[0, :, :, 1] = v[:, None]
    return g


def geometry_variants(folder):
    # The whole canvas, pixel edges to pixel edges: the flat page is the input.
    full = lattice(-0.5, 0.5, -2.0 / 3.0, 2.0 / 3.0)
    geometry_model(os.path.join(folder, "grid_full.onnx"), full)
    # The middle half of the canvas in each direction.
    geometry_model(os.path.join(folder, "grid_centre.onnx"), lattice(-0.25, 0.25, -1.0 / 3.0, 1.0 / 3.0))
    folded = full.copy()
    folded[0, :, [10, 11], 0] = folded[0, :, [11, 10], 0]
    geometry_model(os.path.join(folder, "grid_folded.onnx"), folded)
    geometry_model(os.path.join(folder, "grid_nan_aspect.onnx"), full, aspect=float("nan"))
    geometry_model(os.path.join(folder, "grid_aspect_shape.onnx"), full, aspect_shape=(1, 1))
    geometry_model(os.path.join(folder, "grid_wrong_name.onnx"), full, grid_name="mesh")
    # A page reaching a little beyond the canvas on every side: its border
    # lattice clamps onto the image edge.
    geometry_model(os.path.join(folder, "grid_outside.onnx"), lattice(-0.6, 0.6, -0.8, 0.8))
    # A page of about one pixel.
    geometry_model(os.path.join(folder, "grid_tiny.onnx"), lattice(-0.002, 0.002, -0.003, 0.003))
    # Twice the canvas wide and 1.5 (or 1.0) times its height in canvas
    # widths: 200 x 150 (or 200 x 100) pixels of a 100 x 50 page.
    geometry_model(os.path.join(folder, "grid_wide.onnx"), lattice(-1.0, 1.0, -0.75, 0.75))
    geometry_model(os.path.join(folder, "grid_wide_limit.onnx"), lattice(-1.0, 1.0, -0.5, 0.5))


CONTRACT = 320


def contract_input(shape=(1, CONTRACT, CONTRACT, 4)):
    return helper.make_tensor_value_info("image_rgba", TensorProto.FLOAT, list(shape))


def constant_pipeline_model(path, outputs, input_shape=(1, CONTRACT, CONTRACT, 4)):
    """Ignores the contract picture and answers the given named arrays."""
    nodes, infos, inits = [], [], []
    for name, array in outputs:
        array = np.asarray(array, dtype=np.float32)
        infos.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, list(array.shape)))
        first = array.flat[0] if array.size else 0.0
        if array.size > 16 and (np.all(array == first) or np.all(np.isnan(array))):
            # Uniform: expand one value instead of storing every copy.
            nodes.append(helper.make_node("Expand", [name + "_v", name + "_s"], [name]))
            inits += [const(name + "_v", first), const(name + "_s", array.shape, np.int64)]
        else:
            nodes.append(helper.make_node("Identity", [name + "_c"], [name]))
            inits.append(const(name + "_c", array))
    save(helper.make_graph(nodes, "constant_pipeline", [contract_input(input_shape)], infos, inits), path)


def pooled_illumination(path):
    """The paper's brightness under the page: a 15-cell grey closing (max
    then mean) of the contract picture, so ink drops out and shading stays.
    Channel 3 is copied through and unused."""
    pool = dict(kernel_shape=[15, 15], pads=[7, 7, 7, 7], strides=[1, 1])
    nodes = [
        helper.make_node("Transpose", ["image_rgba"], ["nchw"], perm=[0, 3, 1, 2]),
        helper.make_node("MaxPool", ["nchw"], ["bright"], **pool),
        helper.make_node("AveragePool", ["bright"], ["smooth"], count_include_pad=0, **pool),
        helper.make_node("Transpose", ["smooth"], ["illumination_field"], perm=[0, 2, 3, 1]),
    ]
    graph = helper.make_graph(
        nodes, "pooled_illumination", [contract_input()],
        [helper.make_tensor_value_info("illumination_field", TensorProto.FLOAT, [1, CONTRACT, CONTRACT, 4])])
    save(graph, path)


def pooled_black_level(path):
    """A black level of 0.3 x the mean brightness of each 16 x 16 block: a
    field that varies across the 20 x 20 grid."""
    nodes = [
        helper.make_node("Transpose", ["image_rgba"], ["nchw"], perm=[0, 3, 1, 2]),
        helper.make_node("AveragePool", ["nchw"], ["blocks"], kernel_shape=[16, 16], strides=[16, 16]),
        helper.make_node("Mul", ["blocks", "weight"], ["scaled"]),
        helper.make_node("Transpose", ["scaled"], ["black_level_field"], perm=[0, 2, 3, 1]),
    ]
    graph = helper.make_graph(
        nodes, "pooled_black_level", [contract_input()],
        [helper.make_tensor_value_info("black_level_field", TensorProto.FLOAT, [1, 20, 20, 4])],
        [const("weight", 0.3)])
    save(graph, path)


def collapse_then_invalid(path):
    """Every output takes the page centre while the picture has any texture;
    a flat picture (what the first pass leaves) gets one coordinate far
    outside the page, so a second pass fails its range check."""
    poison = np.zeros((1, CONTRACT, CONTRACT, 2), dtype=np.float32)
    poison[0, 0, 0, 0] = -5.0
    nodes = [
        helper.make_node("ReduceMean", ["image_rgba"], ["mean"], axes=[1, 2], keepdims=1),
        helper.make_node("Sub", ["image_rgba", "mean"], ["centred"]),
        helper.make_node("Mul", ["centred", "centred"], ["squared"]),
        helper.make_node("ReduceMax", ["squared"], ["peak"], axes=[1, 2, 3], keepdims=1),
        helper.make_node("Mul", ["peak", "gain"], ["texture_raw"]),
        helper.make_node("Min", ["texture_raw", "one"], ["texture"]),
        helper.make_node("Sub", ["one", "texture"], ["flat"]),
        helper.make_node("Mul", ["flat", "poison"], ["offset"]),
        helper.make_node("Add", ["offset", "half"], ["backward_grid"]),
    ]
    graph = helper.make_graph(
        nodes, "collapse_then_invalid", [contract_input()],
        [helper.make_tensor_value_info("backward_grid", TensorProto.FLOAT, [1, CONTRACT, CONTRACT, 2])],
        [const("gain", 1e4), const("one", 1.0), const("half", 0.5), const("poison", poison)])
    save(graph, path)


def field(value, side=CONTRACT, channels=4):
    return np.full((1, side, side, channels), value, dtype=np.float32)


def identity_grid():
    ramp = np.arange(CONTRACT, dtype=np.float32) / (CONTRACT - 1)
    g = np.zeros((1, CONTRACT, CONTRACT, 2), dtype=np.float32)
    g[0, :, :, 0] = ramp[None, :]
    g[0, :, :, 1] = ramp[:, None]
    return g


def pipeline_variants(folder):
    def model(name, outputs, **kw):
        constant_pipeline_model(os.path.join(folder, name), outputs, **kw)

    pooled_illumination(os.path.join(folder, "illumination_pooled.onnx"))
    model("illumination_one.onnx", [("illumination_field", field(1.0))])
    model("illumination_half.onnx", [("illumination_field", field(0.5))])
    model("illumination_zero.onnx", [("illumination_field", field(0.0))])
    model("illumination_two.onnx", [("illumination_field", field(2.0))])
    broken = field(1.0)
    broken[0, 100, 200, 1] = np.inf
    model("illumination_inf.onnx", [("illumination_field", broken)])
    model("illumination_three_channels.onnx", [("illumination_field", field(1.0, channels=3))])
    model("illumination_wrong_name.onnx", [("light_field", field(1.0))])
    # Takes planar input: the engine refuses the NHWC contract tensor.
    model("illumination_planar_input.onnx", [("illumination_field", field(1.0))], input_shape=(1, 4, CONTRACT, CONTRACT))
    # Extra outputs around the one read.
    model("illumination_extra_outputs.onnx", [("debug_map", field(0.1)), ("illumination_field", field(1.0)),
                                              ("score", np.zeros((1, 1)))])

    for name, score in (("gate_zero.onnx", 0.0), ("gate_negative.onnx", -0.001), ("gate_positive.onnx", 0.25),
                        ("gate_nan.onnx", float("nan"))):
        model(name, [("correction_score", np.full((1, 1), score))])
    model("gate_vector.onnx", [("correction_score", np.full((1, 2), -1.0))])
    model("gate_flat.onnx", [("correction_score", np.full((1,), -1.0))])

    pooled_black_level(os.path.join(folder, "black_pooled.onnx"))
    model("black_half.onnx", [("black_level_field", field(0.5, side=20))])
    model("black_high.onnx", [("black_level_field", field(0.9, side=20))])
    model("black_zero.onnx", [("black_level_field", field(0.0, side=20))])
    black_nan = field(0.1, side=20)
    black_nan[0, 3, 4, 2] = np.nan
    model("black_nan.onnx", [("black_level_field", black_nan)])
    model("black_wrong_shape.onnx", [("black_level_field", field(0.1, side=40))])

    identity = identity_grid()
    model("straighten_identity.onnx", [("backward_grid", identity)])
    model("straighten_centre.onnx", [("backward_grid", np.full((1, CONTRACT, CONTRACT, 2), 0.5))])
    # Every output takes the pixel 0.05 page widths to its right.
    shifted = identity.copy()
    shifted[..., 0] = np.minimum(shifted[..., 0] + 0.05, 1.0)
    model("straighten_shift.onnx", [("backward_grid", shifted)])
    # Undoes rows bent by 0.04 page heights along one sine period across.
    bent = identity.copy()
    bent[..., 1] = bent[..., 1] + 0.04 * np.sin(2 * np.pi * (bent[..., 0] * 319.0 / 320.0 + 0.5 / 320.0))
    model("straighten_sine.onnx", [("backward_grid", np.clip(bent, 0.0, 1.0))])
    for name, value in (("straighten_slack_low.onnx", -0.00005), ("straighten_slack_high.onnx", 1.00005),
                        ("straighten_below.onnx", -0.0002)):
        g = identity.copy()
        g[0, 0, 0, 0] = value
        model(name, [("backward_grid", g)])
    g = identity.copy()
    g[0, 160, 10, 1] = np.nan
    model("straighten_nan.onnx", [("backward_grid", g)])
    collapse_then_invalid(os.path.join(folder, "straighten_collapse_then_invalid.onnx"))
    model("straighten_wrong_shape.onnx", [("backward_grid", identity[:, :, :319, :])])


def main():
    folder = sys.argv[1]
    segmenter_variants(os.path.join(folder, "segmenter"))
    orientation_variants(os.path.join(folder, "orientation"))
    geometry_variants(os.path.join(folder, "geometry"))
    pipeline_variants(os.path.join(folder, "pipeline"))


if __name__ == "__main__":
    main()
