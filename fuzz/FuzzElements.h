#pragma once
// Fuzz input read as an element tree, in either of the forms YElement::Load tells apart (XML
// or YBX), and element trees written as XML text to compare them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/YElement.h"

namespace fuzzelements {

// False when the bytes are no element tree; root is then left as the reader left it.
inline bool LoadElement(YElement& root, const uint8_t* data, size_t size)
{
    try {
        YMemoryStream stream;
        stream.Write(data, static_cast<int64_t>(size));
        stream.Seek(0, YStream::FromStart);
        root.Load(stream);
    } catch (const YException&) {
        return false;
    }
    return true;
}

// The element as XML text.
inline std::string XmlText(const YElement& element)
{
    YMemoryStream stream;
    element.WriteXML(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

}  // namespace fuzzelements
