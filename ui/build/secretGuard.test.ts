import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { secretGuard } from './secretGuard';
import { faceModelFiles } from './faceModels';

let dir: string;
afterEach(() => fs.rmSync(dir, { recursive: true, force: true }));

function outputWith(files: Record<string, string | Buffer>) {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'guard-'));
  for (const [name, content] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), content);
  }
}

function runGuard(secret: string | undefined) {
  const plugin = secretGuard(secret) as unknown as {
    configResolved: (config: { root: string; build: { outDir: string } }) => void;
    closeBundle: () => void;
  };
  plugin.configResolved({ root: dir, build: { outDir: '.' } });
  return () => plugin.closeBundle();
}

describe('secretGuard', () => {
  it('fails the build when the key appears in any output file, also deep in a folder', () => {
    outputWith({ 'index.html': '<html></html>', 'assets/index-x.js': 'const k="sk-live-123";' });
    expect(runGuard('sk-live-123')).toThrow(/assets\/index-x\.js/);
  });

  it('passes a clean build and a build without a key set', () => {
    outputWith({ 'index.html': '<html>sk-live</html>', 'models/a.bin': Buffer.from([1, 2, 3]) });
    expect(runGuard('sk-live-123')).not.toThrow();
    expect(runGuard(undefined)).not.toThrow();
  });
});

describe('faceModelFiles', () => {
  it('lists each loaded network manifest with the weight files it names', () => {
    const files = faceModelFiles(path.resolve(import.meta.dirname, '../node_modules/@vladmandic/face-api/model'));
    expect(files).toEqual([
      'ssd_mobilenetv1_model-weights_manifest.json',
      'ssd_mobilenetv1_model.bin',
      'face_landmark_68_model-weights_manifest.json',
      'face_landmark_68_model.bin',
      'face_recognition_model-weights_manifest.json',
      'face_recognition_model.bin',
    ]);
  });

  it('fails the build when a network keeps its weights in any file but its own single one', () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'face-models-'));
    const group = (paths: string[]) => [{ paths, weights: [] }];
    const write = (network: string, manifest: unknown) =>
      fs.writeFileSync(path.join(dir, `${network}-weights_manifest.json`), JSON.stringify(manifest));
    write('ssd_mobilenetv1_model', group(['ssd_mobilenetv1_model.bin']));
    write('face_landmark_68_model', group(['face_landmark_68_model.bin']));
    for (const manifest of [group(['face_recognition_model-shard1', 'face_recognition_model-shard2']), group(['other.bin'])]) {
      write('face_recognition_model', manifest);
      expect(() => faceModelFiles(dir)).toThrow(/face_recognition_model-weights_manifest\.json: expected one weight group/);
    }
  });
});
