"""Parity of an exported graph with the PyTorch module it came from, checked
by every export script: both run on a fixed batch of page-like inputs, the
graph in the ONNX Runtime the program ships (ort_run.cpp, built on first
use against a bootstrapped checkout's .deps), and an export whose outputs
differ beyond the stated tolerance stops with the figures.

Dense outputs (probabilities, masks) are compared element by element.
Detector rows are compared as the program reads them: each row the program
keeps (score from `keep`) matched to the other side's row of its label that
overlaps it most; rows within `margin` of `keep` may fall either side of it
on one side only and are left out of the count."""
import os
import subprocess
import tempfile

import numpy as np
import torch

COMMON = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(COMMON, "..", ".."))
ORT = os.path.join(REPO, ".deps", "onnxruntime")
TOOL = os.path.join(REPO, "models", ".cache", "ort_run")


def tool():
    source = os.path.join(COMMON, "ort_run.cpp")
    if not os.path.exists(os.path.join(ORT, "lib", "libonnxruntime.so.1")):
        raise SystemExit(f"{ORT} has no ONNX Runtime: run scripts/bootstrap.sh first")
    # The cache may be shared by several checkouts, so the tool records the
    # runtime it was linked to and is built again for another one (or when
    # that one is gone), rather than failing to load.
    lib = os.path.realpath(os.path.join(ORT, "lib"))
    stamp = TOOL + ".lib"
    if (os.path.exists(TOOL) and os.path.getmtime(TOOL) > os.path.getmtime(source) and os.path.exists(stamp)
            and open(stamp).read() == lib):
        return TOOL
    os.makedirs(os.path.dirname(TOOL), exist_ok=True)
    subprocess.run(["c++", "-std=c++17", "-O2", "-I" + os.path.join(ORT, "include"), source, "-L" + lib,
                    "-l:libonnxruntime.so.1", "-Wl,-rpath," + lib, "-o", TOOL], check=True)
    with open(stamp, "w") as f:
        f.write(lib)
    return TOOL


def run_graph(path, inputs):
    """The graph's outputs ({name: array}) on inputs, a list of (name, array)."""
    with tempfile.TemporaryDirectory() as work:
        given = []
        for name, value in inputs:
            value = np.ascontiguousarray(value)
            kind = "i64" if value.dtype == np.int64 else "f32"
            value = value if kind == "i64" else value.astype(np.float32)
            file = os.path.join(work, name + ".in")
            value.tofile(file)
            given.append(f"{name}:{file}:{kind}:{','.join(str(d) for d in value.shape)}")
        subprocess.run([tool(), path, work, *given], check=True)
        out = {}
        for entry in os.listdir(work):
            if entry.endswith(".txt"):
                kind, *shape = open(os.path.join(work, entry)).read().split()
                data = np.fromfile(os.path.join(work, entry[:-4] + ".bin"), np.int64 if kind == "i64" else np.float32)
                out[entry[:-4]] = data.reshape([int(d) for d in shape])
        return out


class Served:
    """A graph of one float input kept running in ONNX Runtime: each call
    sends an input of the given shape and reads back `outputs` floats of
    the first output."""

    def __init__(self, path, name, shape, outputs):
        self.shape, self.outputs = tuple(shape), outputs
        given = f"{name}:{','.join(str(d) for d in shape)}"
        self.process = subprocess.Popen([tool(), path, "--serve", given], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def __call__(self, x):
        x = np.ascontiguousarray(x, np.float32).reshape(self.shape)
        self.process.stdin.write(x.tobytes())
        self.process.stdin.flush()
        data = self.process.stdout.read(4 * self.outputs)
        if len(data) != 4 * self.outputs:
            raise SystemExit("ort_run stopped answering")
        return np.frombuffer(data, np.float32)


def write(module, example, path, inputs, outputs, doc, half=False):
    """Exports module (run on `example`, a tensor or a tuple) to the ONNX
    graph at path with the named inputs and outputs, checks it, stamps it
    as ours with `doc`, and prints its size. half: weights that half
    precision holds exactly (a half-precision checkpoint's) are stored so and
    cast back to float in the graph, which the runtime folds when it loads
    the graph; batch norms are kept apart from their convolutions for that,
    since folding them in would make the weights inexact."""
    import onnx
    training = torch.onnx.TrainingMode.PRESERVE if half else torch.onnx.TrainingMode.EVAL
    torch.onnx.export(module, example, path, input_names=inputs, output_names=outputs, opset_version=17,
                      do_constant_folding=True, training=training)
    m = onnx.load(path)
    if half:
        _halve_exact_weights(m)
    onnx.checker.check_model(m)
    m.producer_name = "quillo-models"
    m.doc_string = doc
    onnx.save(m, path)
    print(path, os.path.getsize(path), "bytes")


def _halve_exact_weights(m):
    """Float initializers of more than 16 values that half precision holds
    exactly become half-precision initializers, each read through a Cast to
    float under its old name."""
    from onnx import TensorProto, helper, numpy_helper
    casts, kept = [], []
    for init in m.graph.initializer:
        value = numpy_helper.to_array(init)
        if value.dtype == np.float32 and value.size > 16 and np.array_equal(value.astype(np.float16), value):
            kept.append(numpy_helper.from_array(value.astype(np.float16), init.name + "_half"))
            casts.append(helper.make_node("Cast", [init.name + "_half"], [init.name], to=TensorProto.FLOAT))
        else:
            kept.append(init)
    del m.graph.initializer[:]
    m.graph.initializer.extend(kept)
    nodes = casts + list(m.graph.node)
    del m.graph.node[:]
    m.graph.node.extend(nodes)


def pages(side, count=3, seed=5):
    """A fixed batch of page-like rasters (RGB uint8, side x side): lines of
    ink in columns, a heading bar, a coloured block and a ruled grid, on
    paper of varying tone, so that detectors find regions in them."""
    rng = np.random.default_rng(seed)
    out = []
    for _ in range(count):
        img = np.full((side, side, 3), rng.integers(200, 250), np.uint8)
        columns = int(rng.integers(1, 3))
        width = (side - 80) // columns
        for c in range(columns):
            x0 = 40 + c * width
            y = int(rng.integers(60, 120))
            img[y - 40:y - 24, x0:x0 + width // 2] = 30
            while y < side - 60:
                for _ in range(int(rng.integers(3, 8))):
                    img[y:y + 6, x0:x0 + int(width * rng.uniform(0.6, 0.95))] = int(rng.integers(0, 80))
                    y += 12
                y += int(rng.integers(14, 30))
        x, y = int(rng.integers(40, side // 2)), int(rng.integers(40, side // 2))
        img[y:y + side // 6, x:x + side // 5] = rng.integers(0, 255, 3)
        grid = img[side // 2:side // 2 + side // 4, side // 3:side // 3 + side // 3]
        grid[::max(1, side // 40)] = 0
        grid[:, ::max(1, side // 25)] = 0
        out.append(img)
    return out


def report(what, worst, tolerance):
    print(f"parity {what}: largest difference {worst:.3g} (tolerance {tolerance:g})", flush=True)
    if not worst <= tolerance:
        raise SystemExit(f"parity {what}: the graph and the PyTorch module differ by {worst:.3g}, "
                         f"over the tolerance {tolerance:g}")


def dense(what, expected, got, tolerance):
    """Largest absolute difference of outputs given as matching lists."""
    worst = max(float(np.abs(np.asarray(e, np.float64) - np.asarray(g, np.float64)).max()) if np.size(e) else 0.0
                for e, g in zip(expected, got))
    report(what, worst, tolerance)
    return worst


def _iou(a, b):
    iw = max(0.0, min(a[2], b[2]) - max(a[0], b[0]))
    ih = max(0.0, min(a[3], b[3]) - max(a[1], b[1]))
    union = (a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - iw * ih
    return iw * ih / union if union > 0 else 0.0


def row_difference(expected, got, keep, margin):
    """Largest differences of score and of box side (pixels) between kept
    rows (label, score, x1, y1, x2, y2) and their matches; infinite for a
    kept row with no match of its label."""
    score = side = 0.0
    for a, b in ((expected, got), (got, expected)):
        for row in a[a[:, 1] >= keep + margin]:
            same = b[(b[:, 0] == row[0]) & (b[:, 1] >= keep - margin)]
            if not len(same):
                return float("inf"), float("inf")
            best = max(same, key=lambda other: _iou(row[2:], other[2:]))
            score = max(score, abs(float(best[1] - row[1])))
            side = max(side, float(np.abs(best[2:] - row[2:]).max()))
    return score, side


def rows(what, module, path, inputs, keep, score_tolerance=1e-3, side_tolerance=0.5, margin=0.02):
    """Detector parity: `inputs` a list of input lists (name, array) in the
    graph's order, which the module takes as tensors in the same order.
    Returns the largest score and box-side differences and the kept rows."""
    score = side = 0.0
    kept = 0
    for feed in inputs:
        with torch.no_grad():
            expected = module(*(torch.from_numpy(np.asarray(v)) for _, v in feed)).numpy().reshape(-1, 6)
        got = next(iter(run_graph(path, feed).values())).reshape(-1, 6)
        s, d = row_difference(expected, got, keep, margin)
        score, side = max(score, s), max(side, d)
        kept += int((expected[:, 1] >= keep).sum())
    report(f"{what} (scores, {kept} kept rows)", score, score_tolerance)
    report(f"{what} (box sides, pixels)", side, side_tolerance)
    return score, side
