// The program's resources: the menu "MainMenu", the dialog templates, the
// icon and the help file, registered with the platform layer at start.
#pragma once

// Registers the menu and dialog templates and sets the program's icon;
// call once after PlatformInit (calling again does no harm).
void Register_Resources(void);

// The tables themselves (resources/main_menu.cpp, resources/dialog_templates.cpp).
void Register_Main_Menu(void);
void Register_Dialog_Templates(void);
