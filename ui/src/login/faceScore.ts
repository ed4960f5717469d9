// Only a near-certain detection is good enough to sign somebody in.
export function isAcceptedScore(score: number): boolean {
  return score > 0.99;
}
