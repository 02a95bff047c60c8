# Imports one written file into an empty Blender scene and prints what
# arrived as one line, "REPORT " followed by JSON:
#   {"ok": true, "objects": [{"name", "type", "parent", "vertices",
#    "polygons", "triangles", "agree", "oppose", "materials"}],
#    "materials": {name: [r, g, b]}, "bones": n}
# "agree" and "oppose" count the polygons whose custom (imported) normals
# point to the side their winding makes the front, and those that point
# away. A material's colour is its Principled BSDF's base colour (the
# linear value Blender renders with), else its viewport colour.
#
#   blender -b --factory-startup --python import_report.py -- FILE
import json
import sys

try:
    # Debian's numpy no longer has numpy.bool, which the 3.4 glTF importer uses.
    import numpy
    if not hasattr(numpy, 'bool'):
        numpy.bool = bool
except ImportError:
    pass

import bpy


def import_file(path):
    lower = path.lower()
    if lower.endswith(('.glb', '.gltf')):
        return bpy.ops.import_scene.gltf(filepath=path)
    if lower.endswith('.obj'):
        importer = getattr(bpy.ops.wm, 'obj_import', None)
        return importer(filepath=path) if importer else bpy.ops.import_scene.obj(filepath=path)
    return bpy.ops.import_scene.fbx(filepath=path)


def socket_colour(socket, depth=0):
    # A linked input (the glTF importer multiplies the factor by the vertex
    # colours) gives the colour of the first unlinked colour input upstream.
    if not socket.is_linked:
        return list(socket.default_value)[:3]
    node = socket.links[0].from_node
    if node.type == 'RGB':
        return list(node.outputs[0].default_value)[:3]
    if depth < 8:
        for other in node.inputs:
            if other.type == 'RGBA' and not other.is_linked:
                return list(other.default_value)[:3]
        for other in node.inputs:
            if other.type == 'RGBA':
                return socket_colour(other, depth + 1)
    return None


def material_colour(material):
    if material.use_nodes and material.node_tree:
        for node in material.node_tree.nodes:
            if node.type == 'BSDF_PRINCIPLED':
                colour = socket_colour(node.inputs['Base Color'])
                if colour is not None:
                    return colour
    return list(material.diffuse_color)[:3]


def facing(mesh):
    if hasattr(mesh, 'calc_normals_split'):
        mesh.calc_normals_split()
    agree = oppose = 0
    for polygon in mesh.polygons:
        total = [0.0, 0.0, 0.0]
        for loop in range(polygon.loop_start, polygon.loop_start + polygon.loop_total):
            n = mesh.loops[loop].normal
            total = [total[0] + n[0], total[1] + n[1], total[2] + n[2]]
        front = polygon.normal
        dot = total[0] * front[0] + total[1] * front[1] + total[2] * front[2]
        if dot > 0:
            agree += 1
        elif dot < 0:
            oppose += 1
    return agree, oppose


def main():
    path = sys.argv[sys.argv.index('--') + 1]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    result = import_file(path)
    report = {'ok': 'FINISHED' in result, 'objects': [], 'materials': {}, 'bones': 0}
    for obj in bpy.data.objects:
        entry = {'name': obj.name, 'type': obj.type, 'parent': obj.parent.name if obj.parent else ''}
        if obj.type == 'MESH':
            mesh = obj.data
            agree, oppose = facing(mesh)
            entry.update({
                'vertices': len(mesh.vertices),
                'polygons': len(mesh.polygons),
                'triangles': sum(len(p.vertices) - 2 for p in mesh.polygons),
                'agree': agree,
                'oppose': oppose,
                'materials': [m.name for m in mesh.materials if m],
            })
        elif obj.type == 'ARMATURE':
            report['bones'] += len(obj.data.bones)
        report['objects'].append(entry)
    for material in bpy.data.materials:
        report['materials'][material.name] = material_colour(material)
    print('REPORT ' + json.dumps(report))


main()
