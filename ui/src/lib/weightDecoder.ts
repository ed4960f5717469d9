// Turns a weight file into each weight's values while its bytes arrive, as the tensor runtime's own
// decoder would from the whole file: quantized bytes become value * scale + min, plain 32-bit
// values are copied. The file is never held whole, and nothing is left to decode once its last
// byte has arrived.

export type WeightSpec = {
  name: string;
  shape: number[];
  dtype: string;
  quantization?: { dtype: string; scale?: number; min?: number };
};

export type DecodedWeight = { name: string; shape: number[]; dtype: 'float32' | 'int32'; values: Float32Array | Int32Array };

type Slot = {
  weight: DecodedWeight;
  // Bytes of this weight in the file.
  length: number;
  // Quantized bytes: each byte is one value.
  dequantize?: { scale: number; min: number };
  // Plain values: the bytes are copied into the values' own buffer.
  bytes?: Uint8Array;
};

function valueCount(shape: number[]): number {
  return shape.reduce((count, side) => count * side, 1);
}

// Plain 32-bit values, or one byte per value with a scale and a minimum.
function decodable(spec: WeightSpec): boolean {
  if (spec.dtype !== 'float32' && spec.dtype !== 'int32') return false;
  const quantization = spec.quantization;
  return !quantization || (quantization.dtype === 'uint8' && quantization.scale !== undefined && quantization.min !== undefined);
}

function slotFor(spec: WeightSpec): Slot | undefined {
  if (!decodable(spec)) return undefined;
  const count = valueCount(spec.shape);
  const values = spec.dtype === 'float32' ? new Float32Array(count) : new Int32Array(count);
  const weight: DecodedWeight = { name: spec.name, shape: spec.shape, dtype: spec.dtype === 'float32' ? 'float32' : 'int32', values };
  const quantization = spec.quantization;
  if (!quantization) return { weight, length: count * 4, bytes: new Uint8Array(values.buffer) };
  return { weight, length: count, dequantize: { scale: quantization.scale!, min: quantization.min! } };
}

// Whether every weight is of a kind this decoder knows; otherwise the runtime's decoder is used.
export function canDecodeWhileArriving(specs: WeightSpec[]): boolean {
  return specs.every(decodable);
}

export class WeightDecoder {
  private readonly slots: Slot[];
  private slot = 0;
  private filled = 0;

  constructor(specs: WeightSpec[]) {
    this.slots = specs.map((spec) => {
      const slot = slotFor(spec);
      if (!slot) throw new Error(`weight ${spec.name}: no decoding for ${spec.dtype} ${JSON.stringify(spec.quantization)}`);
      return slot;
    });
  }

  push(chunk: Uint8Array): void {
    let at = 0;
    while (at < chunk.length) {
      const slot = this.slots[this.slot];
      if (!slot) throw new Error(`the weight file is ${chunk.length - at} bytes longer than its manifest says`);
      const take = Math.min(slot.length - this.filled, chunk.length - at);
      if (slot.dequantize) {
        const { scale, min } = slot.dequantize;
        const values = slot.weight.values;
        const rounded = slot.weight.dtype === 'int32';
        for (let i = 0; i < take; i++) {
          const value = chunk[at + i] * scale + min;
          values[this.filled + i] = rounded ? Math.round(value) : value;
        }
      } else {
        slot.bytes!.set(chunk.subarray(at, at + take), this.filled);
      }
      at += take;
      this.filled += take;
      if (this.filled === slot.length) {
        this.slot += 1;
        this.filled = 0;
      }
    }
  }

  // Every weight, once the whole file has arrived.
  finish(): DecodedWeight[] {
    // Weights of no values take no bytes.
    while (this.slots[this.slot]?.length === 0) this.slot += 1;
    if (this.slot !== this.slots.length) {
      throw new Error(`the weight file ended inside weight ${this.slots[this.slot].weight.name}`);
    }
    return this.slots.map((slot) => slot.weight);
  }
}
