// The live 3D preview: the sampled mesh the core builds, drawn by three.js,
// turned with the mouse or a finger (orbit, zoom), flat or smooth, the wire
// frame's rods coloured by rank. Cells whose points are not finite have no
// triangles, and show as holes.
import * as THREE from "three";
import { OrbitControls } from "three/examples/jsm/controls/OrbitControls.js";

const RANK_COLOURS = [0x1f3a93, 0x6b7fd7, 0xc0392b];  // main, secondary, diagonal
// The colours as three.js keeps them (linear), r, g, b of each rank.
const RANK_RGB = RANK_COLOURS.map((hex) => new THREE.Color(hex).toArray());

// Puts the arrays in `geometry`, or in a new geometry when a count is not
// the geometry's: a same-sized mesh goes into the buffers the GPU already
// has (three.js keeps one buffer per attribute, freed with its geometry).
function filled(geometry, attributes, index) {
  const sameSizes =
    geometry &&
    (index ? geometry.index?.count === index.length : !geometry.index) &&
    Object.keys(geometry.attributes).length === attributes.length &&
    attributes.every(([name, array]) => geometry.getAttribute(name)?.array.length === array.length);
  if (!sameSizes) {
    geometry?.dispose();
    geometry = new THREE.BufferGeometry();
    for (const [name, array] of attributes) geometry.setAttribute(name, new THREE.BufferAttribute(array, 3));
    if (index) geometry.setIndex(new THREE.BufferAttribute(index, 1));
    return geometry;
  }
  for (const [name, array] of attributes) {
    const attribute = geometry.getAttribute(name);
    attribute.array = array;
    attribute.needsUpdate = true;
  }
  if (index) {
    geometry.index.array = index;
    geometry.index.needsUpdate = true;
  }
  return geometry;
}

// The segments' colours, per end, from their ranks.
function rankColours(ranks) {
  const colours = new Float32Array(ranks.length * 6);
  for (let k = 0, at = 0; k < ranks.length; ++k) {
    const rgb = RANK_RGB[ranks[k]];
    for (let end = 0; end < 2; ++end) {
      colours[at++] = rgb[0];
      colours[at++] = rgb[1];
      colours[at++] = rgb[2];
    }
  }
  return colours;
}

export class Preview {
  // measuring: every frame reads a pixel back, which waits for the whole
  // picture (its samples resolved), so that the time it ends is when the
  // picture is there; onDrawn is told the frame's start and end.
  constructor(canvas, { measuring = false, onDrawn = null } = {}) {
    this.canvas = canvas;
    this.measuring = measuring;
    this.onDrawn = onDrawn;
    // Multisampling smooths the rods' edges where pixels are large; on a
    // screen of two device pixels to a CSS pixel or more they are fine
    // enough without it, and it would cost four times the samples.
    const antialias = window.devicePixelRatio < 2;
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(Math.min(window.devicePixelRatio, 2));
    // The faces, then the rods, as the scene has them: no bounding spheres
    // to compute for sorting.
    this.renderer.sortObjects = false;
    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(35, 1, 0.01, 100);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.addEventListener("change", () => this.draw());
    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x444455, 1.6));
    const sun = new THREE.DirectionalLight(0xffffff, 1.8);
    sun.position.set(3, 5, 4);
    this.scene.add(sun);
    // Lambert's diffuse light: the look of a rough surface, at a fraction
    // of a physically based shader's cost per pixel in software WebGL.
    // Flat faces take their normal from the triangle as it is drawn (the
    // shader's derivatives), so one indexed mesh serves both shadings.
    const surface = { color: 0xccccff, side: THREE.DoubleSide };
    this.smoothMaterial = new THREE.MeshLambertMaterial(surface);
    this.flatMaterial = new THREE.MeshLambertMaterial({ ...surface, flatShading: true });
    this.lineMaterial = new THREE.LineBasicMaterial({ vertexColors: true });
    // The dome is the whole scene, always in view: nothing to cull, and no
    // bounding sphere to compute at every change. Both objects are visible
    // from the first mesh on, so that three.js uploads their buffers in the
    // frame that shows the mesh (the module's arrays are good until its
    // next call); the Wire frame box hides the rods by their material.
    this.faces = new THREE.Mesh(undefined, this.flatMaterial);
    this.lines = new THREE.LineSegments(undefined, this.lineMaterial);
    for (const object of [this.faces, this.lines]) {
      object.frustumCulled = false;
      object.visible = false;
      this.scene.add(object);
    }
    this.flat = false;
    this.triangles = 0;
    this.framed = false;
    this.followBackground();
    new ResizeObserver(() => this.resize()).observe(canvas.parentElement);
    this.resize();
    this.reset();
  }

  // The page's canvas colour, read again when the colour scheme changes.
  followBackground() {
    const read = () => {
      const colour = getComputedStyle(document.documentElement).getPropertyValue("--canvas").trim();
      this.scene.background = new THREE.Color(colour || "#e9e9ee");
      this.draw();
    };
    matchMedia("(prefers-color-scheme: dark)").addEventListener("change", read);
    read();
  }

  resize() {
    const box = this.canvas.parentElement.getBoundingClientRect();
    this.renderer.setSize(Math.max(1, box.width), Math.max(1, box.height), false);
    this.camera.aspect = Math.max(1, box.width) / Math.max(1, box.height);
    this.camera.updateProjectionMatrix();
    this.draw();
  }

  // The dome seen from the front, a little above, whole.
  reset() {
    this.camera.position.set(0, 1.4, 4.2);
    this.controls.target.set(0, 0.5, 0);
    this.controls.update();
    this.draw();
  }

  setFlat(flat) {
    this.flat = flat;
    this.chooseShading();
    this.draw();
  }

  setWire(show) {
    this.lineMaterial.visible = show;
    this.draw();
  }

  chooseShading() {
    const smooth = !this.flat && this.faces.geometry.getAttribute("normal");
    this.faces.material = smooth ? this.smoothMaterial : this.flatMaterial;
  }

  // Replaces what is drawn by `mesh` (the module's preview()), and draws it
  // in this frame: the page calls it from an animation frame.
  show(mesh) {
    this.triangles = mesh.indices.length / 3;
    const normals = mesh.smooth && mesh.normals.length === mesh.positions.length;
    const faceArrays = [["position", mesh.positions], ...(normals ? [["normal", mesh.normals]] : [])];
    this.faces.geometry = filled(this.faces.geometry, faceArrays, mesh.indices);
    this.faces.visible = true;
    this.chooseShading();
    const lineArrays = [
      ["position", mesh.lines],
      ["color", rankColours(mesh.lineRanks)],
    ];
    this.lines.geometry = filled(this.lines.geometry, lineArrays, null);
    this.lines.visible = true;
    this.buffersMade = performance.now();
    this.drawNow();
  }

  draw() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      if (this.pending) this.drawNow();
    });
  }

  drawNow() {
    this.pending = false;
    const start = performance.now();
    this.renderer.render(this.scene, this.camera);
    if (this.measuring) {
      const gl = this.renderer.getContext();
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
    }
    this.frames = (this.frames ?? 0) + 1;
    this.lastDrawn = performance.now();
    this.onDrawn?.({ start, end: this.lastDrawn });
  }
}
