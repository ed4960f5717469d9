import type { Config } from 'tailwindcss';

export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  theme: {
    extend: {
      fontFamily: { sans: ['Inter', 'sans-serif'] },
      keyframes: {
        'spin-linear': { to: { transform: 'rotate(360deg)' } },
        // Shrinks away in the first half of the cycle, stays away in the second.
        'heartbeat-cover': { '0%': { transform: 'scaleX(1)' }, '50%, 100%': { transform: 'scaleX(0)' } },
      },
      animation: {
        'spin-linear': 'spin-linear 1s linear infinite',
        'heartbeat-cover': 'heartbeat-cover 2.5s linear infinite',
      },
    },
  },
  plugins: [],
} satisfies Config;
