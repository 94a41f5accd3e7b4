// The live 3D preview: the sampled mesh the core builds, drawn by three.js,
// turned with the mouse or a finger (orbit, zoom), flat or smooth, the wire
// frame's rods coloured by rank. Cells whose points are not finite have no
// triangles, and show as holes.
import * as THREE from "three";
import { OrbitControls } from "three/examples/jsm/controls/OrbitControls.js";

const RANK_COLOURS = [0x1f3a93, 0x6b7fd7, 0xc0392b];  // main, secondary, diagonal

export class Preview {
  // measuring: every frame waits for the GPU to finish (gl.finish), so that
  // the time it ends is when the picture is there, and onDrawn is told the
  // frame's start and end.
  constructor(canvas, { measuring = false, onDrawn = null } = {}) {
    this.canvas = canvas;
    this.measuring = measuring;
    this.onDrawn = onDrawn;
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(Math.min(window.devicePixelRatio, 2));
    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(35, 1, 0.01, 100);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.addEventListener("change", () => this.draw());
    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x444455, 1.6));
    const sun = new THREE.DirectionalLight(0xffffff, 1.8);
    sun.position.set(3, 5, 4);
    this.scene.add(sun);
    this.faceMaterial = new THREE.MeshStandardMaterial({ color: 0xccccff, roughness: 0.8, side: THREE.DoubleSide });
    this.lineMaterial = new THREE.LineBasicMaterial({ vertexColors: true });
    this.flat = false;
    this.showWire = true;
    this.triangles = 0;
    this.framed = false;
    new ResizeObserver(() => this.resize()).observe(canvas.parentElement);
    this.resize();
    this.reset();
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
    if (this.mesh) this.show(this.mesh);
  }

  setWire(show) {
    this.showWire = show;
    if (this.lines) this.lines.visible = show;
    this.draw();
  }

  // Replaces what is drawn by `mesh` (the module's preview()).
  show(mesh) {
    this.mesh = mesh;
    for (const old of [this.faces, this.lines]) {
      if (!old) continue;
      this.scene.remove(old);
      old.geometry.dispose();
    }
    this.faces = this.lines = null;
    this.triangles = mesh.indices.length / 3;
    if (this.triangles > 0) {
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute("position", new THREE.BufferAttribute(mesh.positions, 3));
      geometry.setIndex(new THREE.BufferAttribute(mesh.indices, 1));
      let faceGeometry = geometry;
      if (mesh.smooth && !this.flat && mesh.normals.length === mesh.positions.length) {
        geometry.setAttribute("normal", new THREE.BufferAttribute(mesh.normals, 3));
      } else {
        faceGeometry = geometry.toNonIndexed();
        faceGeometry.computeVertexNormals();
        geometry.dispose();
      }
      this.faces = new THREE.Mesh(faceGeometry, this.faceMaterial);
      this.scene.add(this.faces);
    }
    const segments = mesh.lineRanks.length;
    if (segments > 0) {
      const colours = new Float32Array(segments * 6);
      const colour = new THREE.Color();
      for (let k = 0; k < segments; ++k) {
        colour.setHex(RANK_COLOURS[mesh.lineRanks[k]]);
        colour.toArray(colours, 6 * k);
        colour.toArray(colours, 6 * k + 3);
      }
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute("position", new THREE.BufferAttribute(mesh.lines, 3));
      geometry.setAttribute("color", new THREE.BufferAttribute(colours, 3));
      this.lines = new THREE.LineSegments(geometry, this.lineMaterial);
      this.lines.visible = this.showWire;
      this.scene.add(this.lines);
    }
    this.draw();
  }

  draw() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      const start = performance.now();
      this.scene.background = new THREE.Color(getComputedStyle(document.documentElement).getPropertyValue("--canvas").trim() || "#e9e9ee");
      this.renderer.render(this.scene, this.camera);
      if (this.measuring) this.renderer.getContext().finish();
      this.frames = (this.frames ?? 0) + 1;
      this.lastDrawn = performance.now();
      this.onDrawn?.({ start, end: this.lastDrawn });
    });
  }
}
