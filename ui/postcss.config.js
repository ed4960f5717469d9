// The widget theme ships its own copy of the Inter files; the page declares the family once
// from the fonts package, so the theme's font-face rules are dropped.
const dropThemeFonts = {
  postcssPlugin: 'drop-widget-theme-fonts',
  Once(root) {
    root.walkAtRules('font-face', (rule) => {
      if (rule.source?.input?.file?.includes('primereact')) rule.remove();
    });
  },
};

export default {
  plugins: [dropThemeFonts, (await import('tailwindcss')).default, (await import('autoprefixer')).default],
};
