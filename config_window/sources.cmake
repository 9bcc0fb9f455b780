# Sources of the configuration window: portable ones go into the core, _win ones into the Win32 layer.
set(CONFIG_WINDOW_CORE_SOURCES config_window/form1_layout.cpp config_window/form1_rules.cpp)
set(CONFIG_WINDOW_WIN_SOURCES config_window/form1_win.cpp)
