import type { Config } from 'tailwindcss';

export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  theme: {
    extend: {
      fontFamily: { sans: ['Inter', 'sans-serif'] },
      keyframes: { 'spin-linear': { to: { transform: 'rotate(360deg)' } } },
      animation: { 'spin-linear': 'spin-linear 1s linear infinite' },
    },
  },
  plugins: [],
} satisfies Config;
