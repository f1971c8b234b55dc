#!/usr/bin/env python3
"""Turns TF.js models into ONNX files that OpenCV's DNN module can run.

  tfjs_to_onnx.py graph MODEL.json OUT.onnx
      a TF.js graph model (the small subset of TensorFlow ops that the pose and
      hand models use), NHWC in TensorFlow, NCHW in the ONNX file; the input
      becomes NCHW and every output keeps TensorFlow's name.
  tfjs_to_onnx.py nchw MODEL.onnx OUT.onnx
      an ONNX face detector exported from TensorFlow with an NHWC input: the
      input becomes NCHW, zero-channel padding becomes a 1x1 convolution and
      the outputs are the raw NCHW head convolutions.
  tfjs_to_onnx.py faceres MODEL.json OUT.onnx
      the face-description graph as a face printer: input 1x3x192x192 and the
      one output of its global pooling (the age and gender heads are left out).

Needs only python3-onnx and python3-numpy.
"""
import base64
import json
import math
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 10


def read_weights(manifest, folder):
    """name -> float32 array, dequantised as value = q * scale + min."""
    out = {}
    for group in manifest:
        blob = b"".join(open(os.path.join(folder, p), "rb").read() for p in group["paths"])
        offset = 0
        for w in group["weights"]:
            shape = [int(s) for s in w["shape"]]
            count = int(np.prod(shape)) if shape else 1
            q = w.get("quantization")
            dtype = q["dtype"] if q else w["dtype"]
            np_type = {"float32": np.float32, "float16": np.float16, "uint8": np.uint8,
                       "uint16": np.uint16, "int32": np.int32}[dtype]
            size = count * np.dtype(np_type).itemsize
            raw = np.frombuffer(blob, dtype=np_type, count=count, offset=offset)
            offset += size
            if q and dtype in ("uint8", "uint16"):
                raw = raw.astype(np.float32) * np.float32(q["scale"]) + np.float32(q["min"])
            if w["dtype"] == "int32":
                raw = raw.astype(np.int64)
            else:
                raw = raw.astype(np.float32)
            out[w["name"]] = raw.reshape(shape)
    return out


class Builder:
    def __init__(self):
        self.nodes, self.inits, self.count = [], [], 0

    def name(self, hint):
        self.count += 1
        return "%s_%d" % (hint.replace("/", "_").replace(":", "_"), self.count)

    def const(self, array, hint="c"):
        n = self.name(hint)
        self.inits.append(numpy_helper.from_array(np.ascontiguousarray(array), n))
        return n

    def op(self, op_type, inputs, hint, out=None, **attrs):
        out = out or self.name(hint)
        self.nodes.append(helper.make_node(op_type, inputs, [out], **attrs))
        return out

    def model(self, inputs, outputs):
        graph = helper.make_graph(self.nodes, "g", inputs, outputs, self.inits)
        m = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)],
                              producer_name="peeklid")
        m.ir_version = 7
        onnx.checker.check_model(m)
        return m


def same_pads(size, kernel, stride, dilation=1):
    """Explicit ONNX pads (before, after) for TensorFlow's SAME padding."""
    eff = (kernel - 1) * dilation + 1
    out = math.ceil(size / stride)
    total = max((out - 1) * stride + eff - size, 0)
    return total // 2, total - total // 2, out


def valid_out(size, kernel, stride, dilation=1):
    return (size - ((kernel - 1) * dilation + 1)) // stride + 1


def attr_s(node, key, default=""):
    v = node.get("attr", {}).get(key, {}).get("s")
    return base64.b64decode(v).decode() if v else default


def attr_ints(node, key, default):
    v = node.get("attr", {}).get(key, {}).get("list", {}).get("i")
    return [int(i) for i in v] if v else default


def attr_strings(node, key):
    v = node.get("attr", {}).get(key, {}).get("list", {}).get("s", [])
    return [base64.b64decode(s).decode() for s in v]


def convert_graph(model_path, out_path, input_size=None, wanted=None, extra_op=None):
    doc = json.load(open(model_path))
    weights = read_weights(doc["weightsManifest"], os.path.dirname(model_path))
    nodes = {n["name"]: n for n in doc["modelTopology"]["node"]}
    b = Builder()
    value = {}   # TF tensor name -> ONNX tensor name
    shape = {}   # ONNX tensor name -> NCHW shape (or 2-D)
    consts = {}  # TF const name -> numpy array

    for name, n in nodes.items():
        if n["op"] == "Const":
            if name in weights:
                consts[name] = weights[name]
            else:
                t = n["attr"]["value"]["tensor"]
                if "intVal" in t:
                    consts[name] = np.array([int(i) for i in t["intVal"]], dtype=np.int64)

    inputs = []
    for name, n in nodes.items():
        if n["op"] == "Placeholder":
            dims = [int(d["size"]) for d in n["attr"]["shape"]["shape"]["dim"]]
            dims[0] = max(dims[0], 1)
            if input_size:
                dims[1] = dims[2] = input_size
            nchw = [dims[0], dims[3], dims[1], dims[2]]
            inputs.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, nchw))
            value[name] = name
            shape[name] = nchw

    def src(ref):
        ref = ref.split(":")[0]
        if ref not in value:
            build(ref)
        return value[ref]

    def conv(n, depthwise):
        x = src(n["input"][0])
        w = consts[n["input"][1].split(":")[0]]
        c, h, wd = shape[x][1], shape[x][2], shape[x][3]
        kh, kw = w.shape[0], w.shape[1]
        sh, sw = attr_ints(n, "strides", [1, 1, 1, 1])[1:3]
        dh, dw = attr_ints(n, "dilations", [1, 1, 1, 1])[1:3]
        if depthwise:
            mult = w.shape[3]
            kernel = w.transpose(2, 3, 0, 1).reshape(c * mult, 1, kh, kw)
            group, outc = c, c * mult
        else:
            kernel = w.transpose(3, 2, 0, 1)
            group, outc = 1, w.shape[3]
        if attr_s(n, "padding") == "SAME":
            t, bo, oh = same_pads(h, kh, sh, dh)
            l, r, ow = same_pads(wd, kw, sw, dw)
        else:
            t = bo = l = r = 0
            oh, ow = valid_out(h, kh, sh, dh), valid_out(wd, kw, sw, dw)
        ins = [x, b.const(kernel.astype(np.float32), "w")]
        fused = attr_strings(n, "fused_ops")
        if fused and fused[0] == "BiasAdd":
            ins.append(b.const(consts[n["input"][2].split(":")[0]].astype(np.float32), "b"))
            fused = fused[1:]
        y = b.op("Conv", ins, n["name"], group=group, strides=[sh, sw],
                 dilations=[dh, dw], pads=[t, l, bo, r], kernel_shape=[kh, kw])
        shape[y] = [1, outc, oh, ow]
        return activations(n, fused, y, 3)

    def activations(n, fused, y, alpha_index):
        for f in fused:
            s = shape[y]
            if f == "Relu":
                y = b.op("Relu", [y], "relu")
            elif f == "Relu6":
                y = b.op("Clip", [y], "relu6", min=0.0, max=6.0)
            elif f == "Prelu":
                a = consts[n["input"][alpha_index].split(":")[0]].reshape(-1)
                a = a.reshape([-1, 1, 1]) if len(s) == 4 else a
                y = b.op("PRelu", [y, b.const(a.astype(np.float32))], "prelu")
            else:
                raise SystemExit("unsupported fused op %s in %s" % (f, n["name"]))
            shape[y] = s
        return y

    def build(name):
        n = nodes[name]
        op = n["op"]
        if op in ("_FusedConv2D", "Conv2D"):
            y = conv(n, False)
        elif op in ("FusedDepthwiseConv2dNative", "DepthwiseConv2dNative"):
            y = conv(n, True)
        elif op in ("AddV2", "Add", "AddN", "Mul"):
            ins = []
            for ref in n["input"]:
                k = ref.split(":")[0]
                if k in consts:
                    a = consts[k].astype(np.float32)
                    ins.append(b.const(a.reshape([-1, 1, 1]) if a.ndim == 1 else a))
                else:
                    ins.append(src(ref))
            y = ins[0]
            for other in ins[1:]:
                s = shape.get(y) or shape[other]
                y = b.op("Mul" if op == "Mul" else "Add", [y, other], "add")
                shape[y] = s
        elif op == "Relu6":
            x = src(n["input"][0])
            y = activations(n, ["Relu6"], x, 0)
        elif op in ("Relu", "Sigmoid", "Identity"):
            x = src(n["input"][0])
            y = b.op(op, [x], n["name"])
            shape[y] = shape[x]
        elif op in ("MaxPool", "AvgPool"):
            x = src(n["input"][0])
            kh, kw = attr_ints(n, "ksize", [1, 1, 1, 1])[1:3]
            sh, sw = attr_ints(n, "strides", [1, 1, 1, 1])[1:3]
            _, c, h, wd = shape[x]
            if attr_s(n, "padding") == "SAME":
                t, bo, oh = same_pads(h, kh, sh)
                l, r, ow = same_pads(wd, kw, sw)
            else:
                t = bo = l = r = 0
                oh, ow = valid_out(h, kh, sh), valid_out(wd, kw, sw)
            y = b.op("MaxPool" if op == "MaxPool" else "AveragePool", [x], n["name"],
                     kernel_shape=[kh, kw], strides=[sh, sw], pads=[t, l, bo, r])
            shape[y] = [1, c, oh, ow]
        elif op == "Mean":
            x = src(n["input"][0])
            axes = sorted(int(a) for a in consts[n["input"][1].split(":")[0]].reshape(-1))
            if axes != [1, 2]:
                raise SystemExit("unsupported Mean axes %s" % axes)
            y = b.op("GlobalAveragePool", [x], n["name"])
            shape[y] = [1, shape[x][1], 1, 1]
            if not n.get("attr", {}).get("keep_dims", {}).get("b", False):
                y2 = b.op("Flatten", [y], "flat", axis=1)
                shape[y2] = [1, shape[x][1]]
                y = y2
        elif op == "_FusedMatMul":
            x = src(n["input"][0])
            w = consts[n["input"][1].split(":")[0]].astype(np.float32)
            if n.get("attr", {}).get("transpose_b", {}).get("b", False):
                w = w.T
            fused = attr_strings(n, "fused_ops")
            ins = [x, b.const(np.ascontiguousarray(w.T), "w")]
            if fused and fused[0] == "BiasAdd":
                ins.append(b.const(consts[n["input"][2].split(":")[0]].astype(np.float32), "b"))
                fused = fused[1:]
            else:
                ins.append(b.const(np.zeros(w.shape[1], np.float32), "b"))
            y = b.op("Gemm", ins, n["name"], transB=1)
            shape[y] = [1, w.shape[1]]
            y = activations(n, fused, y, 3)
        elif op == "Pad":
            x = src(n["input"][0])
            pads = consts[n["input"][1].split(":")[0]].astype(np.int64).reshape(4, 2)
            nchw = pads[[0, 3, 1, 2]]
            y = b.op("Pad", [x], n["name"], mode="constant", value=0.0,
                     pads=[int(v) for v in nchw[:, 0]] + [int(v) for v in nchw[:, 1]])
            shape[y] = [int(d + p0 + p1) for d, (p0, p1) in zip(shape[x], nchw)]
        elif op == "Conv2DBackpropInput":
            # A transposed convolution; its output size is given (NHWC).
            out_shape = consts[n["input"][0].split(":")[0]].reshape(-1)
            w = consts[n["input"][1].split(":")[0]]  # H W out in
            x = src(n["input"][2])
            sh, sw = attr_ints(n, "strides", [1, 1, 1, 1])[1:3]
            kh, kw = w.shape[0], w.shape[1]
            oh, ow = int(out_shape[1]), int(out_shape[2])
            if attr_s(n, "padding") != "SAME" or (kh, kw) != (sh, sw) or \
                    (oh, ow) != (shape[x][2] * sh, shape[x][3] * sw):
                raise SystemExit("unsupported transposed convolution %s" % n["name"])
            y = b.op("ConvTranspose", [x, b.const(w.transpose(3, 2, 0, 1).astype(np.float32), "w")], n["name"],
                     strides=[sh, sw], kernel_shape=[kh, kw])
            shape[y] = [1, w.shape[2], oh, ow]
        elif op == "Reshape":
            # TensorFlow reshapes in NHWC order: back to it first.
            x = src(n["input"][0])
            target = [int(v) for v in consts[n["input"][1].split(":")[0]].reshape(-1)]
            if len(shape[x]) == 4:
                t = b.op("Transpose", [x], "nhwc", perm=[0, 2, 3, 1])
                shape[t] = [shape[x][0], shape[x][2], shape[x][3], shape[x][1]]
                x = t
            y = b.op("Reshape", [x, b.const(np.array(target, np.int64), "shape")], n["name"])
            count = int(np.prod(shape[x]))
            known = int(np.prod([v for v in target if v != -1]))
            shape[y] = [count // known if v == -1 else v for v in target]
        elif op == "ConcatV2":
            ins = [src(ref) for ref in n["input"][:-1]]
            axis = int(consts[n["input"][-1].split(":")[0]].reshape(-1)[0])
            rank = len(shape[ins[0]])
            axis %= rank
            if rank == 4:
                axis = [0, 2, 3, 1][axis]
            y = b.op("Concat", ins, n["name"], axis=axis)
            s = list(shape[ins[0]])
            s[axis] = sum(shape[i][axis] for i in ins)
            shape[y] = s
        elif op == "Prelu":
            # A PReLU of its own (the face mesh's), not fused into a convolution.
            x = src(n["input"][0])
            y = activations({"input": [None, n["input"][1]], "name": n["name"]}, ["Prelu"], x, 1)
        elif extra_op:
            y = extra_op(n, b, src, consts, shape)
        else:
            raise SystemExit("unsupported op %s (%s)" % (op, name))
        value[name] = y

    outputs = []
    # Older converters keep the signature at the top, newer ones in the metadata.
    signature = doc.get("signature") or doc["userDefinedMetadata"]["signature"]
    names = wanted or [sig["name"] for sig in signature["outputs"].values()]
    for tf_name in names:
        tf_name = tf_name.split(":")[0]
        y = src(tf_name)
        final = b.op("Identity", [y], "out", out=tf_name.replace("/", "_"))
        outputs.append(helper.make_tensor_value_info(final, TensorProto.FLOAT, shape[y]))
    onnx.save(b.model(inputs, outputs), out_path)


def faceres_op(n, b, src, consts, shape):
    """The ops of the face-description graph beyond those of the pose and hand models."""
    op = n["op"]
    if op in ("Minimum", "Maximum"):
        # Clipping by a constant (its ReLU6): a Clip bounded on one side.
        x = src(n["input"][0])
        c = float(consts[n["input"][1].split(":")[0]].reshape(-1)[0])
        big = float(np.finfo(np.float32).max)
        bounds = {"min": -big, "max": c} if op == "Minimum" else {"min": c, "max": big}
        y = b.op("Clip", [x], n["name"], **bounds)
        shape[y] = shape[x]
        return y
    raise SystemExit("unsupported op %s (%s)" % (op, n["name"]))


def fold_batch_norms(model):
    """Folds the per-channel scales and offsets that follow a convolution into its
    weights and bias, and a Relu clipped to 0...6 into one Clip: the same results
    with fewer passes over the activations."""
    g = model.graph
    inits = {i.name: i for i in g.initializer}
    consumers = {}
    for n in g.node:
        for i in n.input:
            consumers.setdefault(i, []).append(n)
    outputs = {o.name for o in g.output}
    removed = set()

    def only_consumer(name):
        users = consumers.get(name, [])
        return users[0] if len(users) == 1 and name not in outputs else None

    def channel_const(node, x):
        other = node.input[1] if node.input[0] == x else node.input[0]
        return numpy_helper.to_array(inits[other]).reshape(-1) if other in inits else None

    def bypass(node, into):
        removed.add(id(node))
        for user in consumers.get(node.output[0], []):
            for k, i in enumerate(user.input):
                if i == node.output[0]:
                    user.input[k] = into
        consumers[into] = consumers.pop(node.output[0], [])
        if node.output[0] in outputs:
            raise SystemExit("cannot fold into an output")

    for n in list(g.node):
        if id(n) in removed:
            continue
        if n.op_type == "Conv":
            w = numpy_helper.to_array(inits[n.input[1]]).copy()
            bias = numpy_helper.to_array(inits[n.input[2]]).copy() if len(n.input) > 2 else np.zeros(w.shape[0], np.float32)
            changed = False
            while True:
                nxt = only_consumer(n.output[0])
                if not nxt or nxt.op_type not in ("Mul", "Add"):
                    break
                c = channel_const(nxt, n.output[0])
                if c is None or c.size not in (1, w.shape[0]):
                    break
                c = np.broadcast_to(c, (w.shape[0],)).astype(np.float32)
                if nxt.op_type == "Mul":
                    w = w * c.reshape(-1, 1, 1, 1)
                    bias = bias * c
                else:
                    bias = bias + c
                bypass(nxt, n.output[0])
                changed = True
            if changed:
                wname, bname = n.input[1] + "_folded", n.output[0] + "_bias"
                g.initializer.append(numpy_helper.from_array(w.astype(np.float32), wname))
                g.initializer.append(numpy_helper.from_array(bias.astype(np.float32), bname))
                inits[wname], inits[bname] = g.initializer[-2], g.initializer[-1]
                n.input[1] = wname
                if len(n.input) > 2:
                    n.input[2] = bname
                else:
                    n.input.append(bname)
        elif n.op_type == "Relu":
            low, high = 0.0, None
            y = n.output[0]
            chain = []
            while True:
                nxt = only_consumer(y)
                if not nxt or nxt.op_type != "Clip":
                    break
                a = {x.name: x.f for x in nxt.attribute}
                high = min(a["max"], high if high is not None else a["max"])
                low = max(low, a["min"])
                chain.append(nxt)
                y = nxt.output[0]
            if chain and high is not None:
                clip = helper.make_node("Clip", [n.input[0]], [n.output[0]], min=low, max=high)
                n.CopyFrom(clip)
                for c in chain:
                    bypass(c, n.output[0])
    keep = [n for n in g.node if id(n) not in removed]
    del g.node[:]
    g.node.extend(keep)
    used = {i for n in g.node for i in n.input}
    keep_inits = [i for i in g.initializer if i.name in used]
    del g.initializer[:]
    g.initializer.extend(keep_inits)
    onnx.checker.check_model(model)
    return model


def convert_faceres(model_path, out_path):
    convert_graph(model_path, out_path, input_size=192, wanted=["global_pooling/Mean"], extra_op=faceres_op)
    onnx.save(fold_batch_norms(onnx.load(out_path)), out_path)


def convert_nchw(model_path, out_path):
    m = onnx.load(model_path)
    g = m.graph
    inits = {i.name: i for i in g.initializer}
    first = g.node[0]
    if first.op_type != "Transpose":
        raise SystemExit("expected the NHWC input transpose first")
    dims = [d.dim_value for d in g.input[0].type.tensor_type.shape.dim]
    rename = {first.output[0]: "input"}
    producers = {}
    zero_shapes = {}
    new_nodes = []
    for n in g.node[1:]:
        for i, name in enumerate(n.input):
            n.input[i] = rename.get(name, name)
        if n.op_type == "ConstantOfShape":
            zero_shapes[n.output[0]] = [int(v) for v in numpy_helper.to_array(inits[n.input[0]])]
            continue
        if n.op_type == "Concat" and len(n.input) == 2 and n.input[1] in zero_shapes:
            extra = zero_shapes[n.input[1]][1]
            x = n.input[0]
            c = channels[x]
            eye = np.zeros((c + extra, c, 1, 1), np.float32)
            eye[np.arange(c), np.arange(c), 0, 0] = 1
            wname = n.output[0] + "_widen"
            g.initializer.append(numpy_helper.from_array(eye, wname))
            new_nodes.append(helper.make_node("Conv", [x, wname], [n.output[0]], kernel_shape=[1, 1]))
            channels[n.output[0]] = c + extra
            continue
        if n.op_type in ("Transpose", "Reshape") and n.input[0] in producers and \
                producers[n.input[0]].op_type == "Conv":
            # Output heads: keep the convolution's NCHW result under the output's name.
            rename_out = n.output[0]
            if n.op_type == "Transpose":
                producers[rename_out] = producers[n.input[0]]
                aliases[rename_out] = aliases.get(n.input[0], n.input[0])
                continue
            head = aliases.get(n.input[0], n.input[0])
            for node in new_nodes:
                if node.output[0] == head:
                    node.output[0] = rename_out
            continue
        new_nodes.append(n)
        producers[n.output[0]] = n
        if n.op_type == "Conv":
            w = inits[n.input[1]]
            channels[n.output[0]] = w.dims[0]
        elif n.input and n.input[0] in channels:
            channels[n.output[0]] = channels[n.input[0]]
    del g.node[:]
    g.node.extend(new_nodes)
    used = {i for n in new_nodes for i in n.input}
    keep = [i for i in g.initializer if i.name in used]
    del g.initializer[:]
    g.initializer.extend(keep)
    g.input[0].name = "input"
    shape = g.input[0].type.tensor_type.shape
    for d, v in zip(shape.dim, [dims[0], dims[3], dims[1], dims[2]]):
        d.dim_value = v
    for o in g.output:
        del o.type.tensor_type.shape.dim[:]
    onnx.checker.check_model(m)
    onnx.save(m, out_path)


channels = {"input": 3}
aliases = {}


def main():
    modes = {"graph": convert_graph, "nchw": convert_nchw, "faceres": convert_faceres}
    if len(sys.argv) != 4 or sys.argv[1] not in modes:
        print(__doc__, file=sys.stderr)
        return 2
    tmp = sys.argv[3] + ".part"
    modes[sys.argv[1]](sys.argv[2], tmp)
    os.replace(tmp, sys.argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main())
