// What the XML and textual object forms share: which properties are written and their value texts.
#pragma once

#include <string>

#include "vexa/core/XProperties.h"

namespace vx::form {

enum : uint8_t { kXmlForm = 1, kTextForm = 2 };
// Carried by the form, stored, and different from its default (object lists always; other objects when
// not empty).
bool ShouldWrite(const TXObject& obj, const TXPropInfo& p, uint8_t form);
// The value text of a simple property (binary values in hexadecimal).
std::string ValueText(const TXObject& obj, const TXPropInfo& p);
bool SetValueText(TXObject& obj, const TXPropInfo& p, const std::string& text);
std::string XmlClassName(const std::string& text);
std::string TextClassName(const std::string& text);

}  // namespace vx::form
