// The floor in the window: the page's face library alone in a bare page of the page's origin, the
// three networks on the photo as a ready tensor, PASSES times, on the tensor runtime's
// single-thread WebAssembly backend (the engine offers no shared memory, so no threads).
// Set beforehand in window.__faceFloor: photo, library (addresses), passes, report(result).
(async () => {
  const bench = window.__faceFloor;
  // The runtime's own SIMD test (a module with one SIMD instruction).
  const simdModule = new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 10, 9, 1, 7, 0,
    65, 0, 253, 15, 26, 11,
  ]);
  const result = {
    simd: WebAssembly.validate(simdModule),
    sharedMemory:
      typeof SharedArrayBuffer === "function" &&
      window.crossOriginIsolated === true,
  };
  try {
    const faceapi = await import(bench.library);
    const tf = faceapi.tf;
    tf.setWasmPaths("/tfjs/");
    tf.env().set("WASM_HAS_MULTITHREAD_SUPPORT", false);
    if (!(await tf.setBackend("wasm")))
      throw new Error("no WebAssembly backend");
    await Promise.all(
      [
        faceapi.nets.ssdMobilenetv1,
        faceapi.nets.faceLandmark68Net,
        faceapi.nets.faceRecognitionNet,
      ].map((net) => net.loadFromUri("/models")),
    );
    const image = new Image();
    image.src = bench.photo;
    await image.decode();
    const input = tf.browser.fromPixels(image);
    const options = new faceapi.SsdMobilenetv1Options({
      minConfidence: 0.5,
      maxResults: 100,
    });
    const times = [];
    for (let pass = 0; pass < bench.passes; pass++) {
      const started = performance.now();
      const found = await faceapi
        .detectSingleFace(input, options)
        .withFaceLandmarks()
        .withFaceDescriptor();
      if (!found) throw new Error("no face in the photo");
      times.push(performance.now() - started);
    }
    Object.assign(result, {
      backend: tf.getBackend(),
      first: times[0],
      later: times.slice(1),
    });
  } catch (error) {
    result.error = String(error);
  }
  bench.report(result);
})();
