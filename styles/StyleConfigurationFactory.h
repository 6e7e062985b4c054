#pragma once
// How a textured style comes to its configuration window: the window lives in the presets layer
// (it carries the style's colour schemes), above this one, which binds the factory at start-up
// (BindStyleConfigurationFactory). Until bound, YTexturedStyles::CreateConfigurationWindow
// answers null, as a style without a configuration window does.
//
// The factory makes a new window for the opener and the style, owned by the caller; what its
// construction throws passes on, nothing left behind. GUI thread only.

class YControl;
class YTexturedStyles;

using StyleConfigurationFactory = YControl* (*)(YControl* opener, YTexturedStyles& style);
void BindStyleConfigurationFactory(StyleConfigurationFactory factory);  // null unbinds
StyleConfigurationFactory GetStyleConfigurationFactory();
