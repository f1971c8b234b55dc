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
  tfjs_to_onnx.py faceprint MANIFEST.json OUT.onnx
      the face-recognition ResNet whose weights ship as a TF.js weights
      manifest (uint8-quantised), rebuilt layer by layer.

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


def convert_graph(model_path, out_path):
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
        else:
            raise SystemExit("unsupported op %s (%s)" % (op, name))
        value[name] = y

    outputs = []
    for key, sig in doc["signature"]["outputs"].items():
        tf_name = sig["name"].split(":")[0]
        y = src(tf_name)
        final = b.op("Identity", [y], "out", out=tf_name.replace("/", "_"))
        outputs.append(helper.make_tensor_value_info(final, TensorProto.FLOAT, shape[y]))
    onnx.save(b.model(inputs, outputs), out_path)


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


def convert_faceprint(manifest_path, out_path):
    """The 29-layer ResNet of the face-recognition model, input 1x3x150x150 RGB
    in 0..255, output the 128-number print."""
    manifest = json.load(open(manifest_path))
    w = read_weights(manifest, os.path.dirname(manifest_path))
    b = Builder()
    shapes = {}

    def conv_layer(x, prefix, stride, relu, same):
        f = w[prefix + "/conv/filters"]           # HWIO
        bias = w[prefix + "/conv/bias"]
        s = w[prefix + "/scale/weights"]
        beta = w[prefix + "/scale/biases"]
        k = f.shape[0]
        _, c, h, wd = shapes[x]
        kernel = (f.transpose(3, 2, 0, 1) * s.reshape(-1, 1, 1, 1)).astype(np.float32)
        fused_bias = (bias * s + beta).astype(np.float32)
        if same:
            t, bo, oh = same_pads(h, k, stride)
            l, r, ow = same_pads(wd, k, stride)
        else:
            t = bo = l = r = 0
            oh, ow = valid_out(h, k, stride), valid_out(wd, k, stride)
        y = b.op("Conv", [x, b.const(kernel, "w"), b.const(fused_bias, "b")], prefix,
                 strides=[stride, stride], pads=[t, l, bo, r], kernel_shape=[k, k])
        shapes[y] = [1, f.shape[3], oh, ow]
        if relu:
            r2 = b.op("Relu", [y], "relu")
            shapes[r2] = shapes[y]
            y = r2
        return y

    def add_relu(a, c):
        y = b.op("Add", [a, c], "add")
        shapes[y] = shapes[a]
        r = b.op("Relu", [y], "relu")
        shapes[r] = shapes[y]
        return r

    def residual(x, prefix):
        out = conv_layer(x, prefix + "/conv1", 1, True, True)
        out = conv_layer(out, prefix + "/conv2", 1, False, True)
        return add_relu(out, x)

    def residual_down(x, prefix):
        out = conv_layer(x, prefix + "/conv1", 2, True, False)
        out = conv_layer(out, prefix + "/conv2", 1, False, True)
        _, c, h, wd = shapes[x]
        pooled = b.op("AveragePool", [x], "pool", kernel_shape=[2, 2], strides=[2, 2])
        shapes[pooled] = [1, c, h // 2, wd // 2]
        oc = shapes[out][1]
        if shapes[pooled][2] != shapes[out][2]:
            # The pooled shortcut is one larger: the residual gets a zero row and column.
            s = shapes[out]
            out2 = b.op("Pad", [out], "pad", pads=[0, 0, 0, 0, 0, 0, 1, 1])
            shapes[out2] = [1, s[1], s[2] + 1, s[3] + 1]
            out = out2
        if c != oc:
            # Widen the shortcut with zero channels: a 1x1 identity into the first c.
            eye = np.zeros((oc, c, 1, 1), np.float32)
            eye[np.arange(c), np.arange(c), 0, 0] = 1
            p2 = b.op("Conv", [pooled, b.const(eye, "widen")], "widen", kernel_shape=[1, 1])
            shapes[p2] = [1, oc] + shapes[pooled][2:]
            pooled = p2
        return add_relu(out, pooled)

    x = "image"
    shapes[x] = [1, 3, 150, 150]
    mean = np.array([122.782, 117.001, 104.298], np.float32).reshape(1, 3, 1, 1)
    y = b.op("Sub", [x, b.const(mean)], "sub")
    shapes[y] = shapes[x]
    y2 = b.op("Mul", [y, b.const(np.array(1 / 255.0, np.float32))], "norm")
    shapes[y2] = shapes[x]
    y = conv_layer(y2, "conv32_down", 2, True, False)
    p = b.op("MaxPool", [y], "maxpool", kernel_shape=[3, 3], strides=[2, 2])
    shapes[p] = [1, shapes[y][1], valid_out(shapes[y][2], 3, 2), valid_out(shapes[y][3], 3, 2)]
    y = p
    for name in ("conv32_1", "conv32_2", "conv32_3"):
        y = residual(y, name)
    y = residual_down(y, "conv64_down")
    for name in ("conv64_1", "conv64_2", "conv64_3"):
        y = residual(y, name)
    y = residual_down(y, "conv128_down")
    for name in ("conv128_1", "conv128_2"):
        y = residual(y, name)
    y = residual_down(y, "conv256_down")
    for name in ("conv256_1", "conv256_2"):
        y = residual(y, name)
    y = residual_down(y, "conv256_down_out")
    g = b.op("GlobalAveragePool", [y], "gap")
    f = b.op("Flatten", [g], "flat", axis=1)
    fc = w["fc"].astype(np.float32)
    b.op("Gemm", [f, b.const(np.ascontiguousarray(fc.T), "fc"), b.const(np.zeros(fc.shape[1], np.float32), "fcb")],
         "fc", out="print", transB=1)
    model = b.model([helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, 150, 150])],
                    [helper.make_tensor_value_info("print", TensorProto.FLOAT, [1, fc.shape[1]])])
    onnx.save(model, out_path)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("graph", "nchw", "faceprint"):
        print(__doc__, file=sys.stderr)
        return 2
    tmp = sys.argv[3] + ".part"
    {"graph": convert_graph, "nchw": convert_nchw, "faceprint": convert_faceprint}[sys.argv[1]](sys.argv[2], tmp)
    os.replace(tmp, sys.argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main())
