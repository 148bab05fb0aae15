"""What the tests of the zelka tool and of Blender know of the glTF files the
tool exports: the ids it gives objects and vertices, and an edit made by hand.

Imported by the Blender test scripts (blender_roundtrip.py, blender_addon.py);
run by the shell tests as

    python3 zelka_glb.py move-house IN.glb OUT.glb

which writes IN.glb with the house of the second placement moved by 5 along
x (a node's translation changed, as Blender writes it).
"""
import json
import struct
import sys


def ident(obj):
    """The ids the export gave a Blender object ({} for none)."""
    z = obj.get("zelka")
    return z.to_dict() if z is not None and hasattr(z, "to_dict") else {}


def vertex_ids(mesh):
    """Blender vertex index -> (record index, key), from the second UV map."""
    ids = {}
    layer = mesh.uv_layers[1].data
    for loop in mesh.loops:
        u, v = layer[loop.index].uv
        ids.setdefault(loop.vertex_index, (round(u), round(1.0 - v)))
    return ids


def vertex_records(mesh):
    """Blender vertex index -> record index."""
    return {vi: record for vi, (record, _) in vertex_ids(mesh).items()}


def move_house(src, dst, dx=5):
    """Writes the binary glTF src as dst with the nodes of the house of the
    second placement (model 2, block 2) moved by dx along x."""
    data = open(src, "rb").read()
    length, = struct.unpack_from("<I", data, 12)
    doc = json.loads(data[20:20 + length])
    rest = data[20 + length:]
    for node in doc["nodes"]:
        z = node.get("extras", {}).get("zelka", {})
        if z.get("model") == 2 and z.get("block") == 2 and "sub" in z:
            node["translation"][0] += dx
    text = json.dumps(doc).encode()
    text += b" " * (-len(text) % 4)
    out = struct.pack("<III", 0x46546C67, 2, 20 + len(text) + len(rest)) + struct.pack("<II", len(text), 0x4E4F534A)
    open(dst, "wb").write(out + text + rest)


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] != "move-house":
        raise SystemExit("usage: zelka_glb.py move-house IN.glb OUT.glb")
    move_house(sys.argv[2], sys.argv[3])
