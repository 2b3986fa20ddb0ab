#pragma once

#include <QtCore/QString>

// The program's look: one proxy style and one application-wide style sheet
// of white surfaces, slate text and borders and one blue accent. Widgets add
// their own smaller sheets on top and pick button variants with the dynamic
// property "cssClass" ("primary", "danger", "icon").
namespace AppTheme {

// Installs the proxy style once per process; later calls do nothing.
void installApplicationStyle();
QString applicationStyleSheet();

} // namespace AppTheme
