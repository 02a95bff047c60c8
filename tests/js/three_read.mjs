// Loads one exported .fbx (text), .glb or .obj (with its .mtl) with three.js's own loaders and
// prints, as JSON, what arrived: per mesh (per glTF primitive) its name, triangle count, the
// positions it holds, its materials' colours, its skeleton's bone names and,
// per vertex, the bone weights by bone name.
//
//   node three_read.mjs NODE_MODULES FILE
//
// Node has no DOM: images are never decoded (texture loads return an empty
// texture), which is all the loaders need; geometry and skin parse as in a
// browser.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, file] = process.argv.slice(2);
const load = (rel) => import(pathToFileURL(path.join(modules, rel)).href);
const THREE = await load('three/build/three.module.js');

// The only browser parts the loaders touch: image loading and `self`.
THREE.TextureLoader.prototype.load = function (url, onLoad) {
  const texture = new THREE.Texture();
  texture.userData.url = url;
  if (onLoad) queueMicrotask(() => onLoad(texture));
  return texture;
};
globalThis.self = globalThis;

const bytes = fs.readFileSync(file);
const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
const dir = path.dirname(file) + '/';

// nameOf(object): the mesh's name as the file gives it. three.js makes the
// names of its objects unique (a glTF mesh beside a bone of the same name
// becomes Head_1) and puts each glTF primitive in its own object, so for
// glTF the name comes from the mesh the object was made from.
let root, nameOf = (object) => object.name;
if (file.toLowerCase().endsWith('.obj')) {
  // The material library named by the file's mtllib, beside it.
  const { OBJLoader } = await load('three/examples/jsm/loaders/OBJLoader.js');
  const { MTLLoader } = await load('three/examples/jsm/loaders/MTLLoader.js');
  const text = bytes.toString('utf8');
  const loader = new OBJLoader();
  const lib = /^mtllib (.+)$/m.exec(text);
  if (lib) {
    const materials = new MTLLoader().parse(fs.readFileSync(path.join(dir, lib[1].trim()), 'utf8'), '');
    materials.preload();
    loader.setMaterials(materials);
  }
  root = loader.parse(text);
} else if (file.toLowerCase().endsWith('.fbx')) {
  const { FBXLoader } = await load('three/examples/jsm/loaders/FBXLoader.js');
  root = new FBXLoader().parse(buffer, dir);
} else {
  const { GLTFLoader } = await load('three/examples/jsm/loaders/GLTFLoader.js');
  const gltf = await new Promise((resolve, reject) => new GLTFLoader().parse(buffer, dir, resolve, reject));
  root = gltf.scene;
  nameOf = (object) => {
    const made = gltf.parser.associations.get(object);
    return made && made.meshes !== undefined ? gltf.parser.json.meshes[made.meshes].name : object.name;
  };
}
root.updateMatrixWorld(true);

const meshes = [];
root.traverse((object) => {
  if (!object.isMesh) return;
  const geometry = object.geometry;
  const position = geometry.attributes.position;
  const entry = {
    name: nameOf(object),
    skinned: !!object.isSkinnedMesh,
    triangles: (geometry.index ? geometry.index.count : position.count) / 3,
    positions: Array.from({ length: position.count }, (_, i) => [position.getX(i), position.getY(i), position.getZ(i)]),
  };
  const materials = Array.isArray(object.material) ? object.material : [object.material];
  // Each material's colour as sRGB hex, as a user picking it would see it.
  entry.materialColors = Object.fromEntries(materials.map((m) => [m.name, m.color ? m.color.getHexString() : '']));
  if (file.toLowerCase().endsWith('.obj')) {
    entry.materials = materials.map((m) => m.name);
    entry.maps = materials.filter((m) => m.map).map((m) => m.map.userData.url);
    entry.normalMaps = materials.filter((m) => m.normalMap).map((m) => m.normalMap.userData.url);
    entry.uvs = !!geometry.attributes.uv;
    entry.normals = !!geometry.attributes.normal;
    entry.colors = !!geometry.attributes.color;
  }
  if (object.isSkinnedMesh) {
    const bones = object.skeleton.bones.map((b) => b.name);
    const index = geometry.attributes.skinIndex, weight = geometry.attributes.skinWeight;
    entry.bones = bones;
    entry.weights = Array.from({ length: position.count }, (_, i) => {
      const byBone = {};
      for (let k = 0; k < index.itemSize; ++k) {
        const w = weight.getComponent(i, k);
        if (w === 0) continue;
        const name = bones[index.getComponent(i, k)];
        byBone[name] = (byBone[name] || 0) + w;
      }
      return byBone;
    });
  }
  meshes.push(entry);
});
process.stdout.write(JSON.stringify({ meshes }));
