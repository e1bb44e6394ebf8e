#pragma once
// AVDVIEW's resource and command numbers.

inline constexpr int IDM_OPENAVD = 100;
inline constexpr int IDM_EXIT = 102;
inline constexpr int IDR_AVDMENU = 400;
inline constexpr int IDI_AVDICON = 401;
inline constexpr int IDD_ABOUTBOX = 403;
inline constexpr int IDM_ABOUT = 500;
inline constexpr int IDC_AVDTEXT = 700;

// Registers the menu and the icon (and, with the dialogs layer, the about box).
void RegisterAvdViewResources();
