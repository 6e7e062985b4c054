#pragma once
// Shared helpers of the list controls' tests (header only, tests only).

#include <cstdint>
#include <string>

#include "core/YArray.h"
#include "core/YFileStream.h"
#include "text/XmlWriter.h"
#include "text/YElement.h"

namespace listtest {

// An attached object that counts its deletions.
struct CountedObject : YOwnedObject {
    explicit CountedObject(int32_t& deleted) : deleted(deleted) {}
    ~CountedObject() override { ++deleted; }
    int32_t& deleted;
};

// A saved state as compact XML text, to compare two saves.
inline std::string XmlText(const YElement& element)
{
    YMemoryStream stream;
    WriteXmlDocument(element, stream, XmlLayout::Compact);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
}

}  // namespace listtest
