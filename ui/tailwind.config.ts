import type { Config } from 'tailwindcss';

export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  theme: {
    extend: {
      // A kiosk screen too short for the full header and two rows of modules (1280x800, 1366x768):
      // the frame gets compact there so the work below it keeps the room.
      screens: { short: { raw: '(max-height: 960px)' } },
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
