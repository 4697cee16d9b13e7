#pragma once
// The light palette of Qt's Fusion style and the dark one that GTK's Adwaita
// dark theme gives through Qt's gtk3 platform theme: what the window is
// checked for readability on.
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <memory>
#include <utility>

inline QPalette LightPalette() {
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  return fusion->standardPalette();
}

inline QPalette DarkPalette() {
  QPalette dark;
  const std::pair<QPalette::ColorRole, const char*> roles[] = {
      {QPalette::Window, "#323232"},     {QPalette::WindowText, "#f0f0f0"},
      {QPalette::Button, "#323232"},     {QPalette::ButtonText, "#f0f0f0"},
      {QPalette::Base, "#242424"},       {QPalette::Text, "#f0f0f0"},
      {QPalette::Light, "#4b4b4b"},      {QPalette::Midlight, "#2a2a2a"},
      {QPalette::Dark, "#212121"},       {QPalette::Mid, "#262626"},
      {QPalette::Shadow, "#191919"},     {QPalette::Link, "#308cc6"},
      {QPalette::LinkVisited, "#ff00ff"}};
  for (const auto& [role, colour] : roles) dark.setColor(role, QColor(QLatin1String(colour)));
  return dark;
}
