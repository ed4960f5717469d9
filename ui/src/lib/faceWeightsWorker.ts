// Fetches and decodes the face networks' weights off the page's thread, so neither the arriving
// bytes nor their decoding wait for the page script, nor hold it up. Each network's weights go
// back to the page as soon as they are decoded, their buffers handed over rather than copied.
import { readWeights, type NetworkWeights } from './faceNetworkFetch';

// The page sends the networks' names; the worker answers once per network, by its position.
export type NetworksMessage = { networks: string[] };
export type WeightsMessage = { index: number; weights: NetworkWeights } | { index: number; error: string };

const scope = self as unknown as {
  postMessage(message: WeightsMessage, transfer: Transferable[]): void;
  close(): void;
  onmessage: ((event: MessageEvent<NetworksMessage>) => void) | null;
};

function buffersOf(weights: NetworkWeights): ArrayBuffer[] {
  return 'file' in weights ? [weights.file] : weights.decoded.map((weight) => weight.values.buffer as ArrayBuffer);
}

scope.onmessage = (event) => {
  const { networks } = event.data;
  let left = networks.length;
  networks.forEach((network, index) => {
    readWeights(network)
      .then(
        (weights) => scope.postMessage({ index, weights }, buffersOf(weights)),
        (error: unknown) => scope.postMessage({ index, error: error instanceof Error ? error.message : String(error) }, []),
      )
      .finally(() => {
        left -= 1;
        if (left === 0) scope.close();
      });
  });
};
