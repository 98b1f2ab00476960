// Application structure elements for the reader's tests: a structure's
// BEGIN, its attributes with their data records, its body and END.
#pragma once

#include <string>

#include "tests/unit/reader_fixture.h"

// A data record of one member: `type`, its count, then the values as given.
inline Bytes recordOf(int32_t type, int32_t count, const Params& values)
{
    Bytes record = Params().words({type, count}).bytes;
    record.insert(record.end(), values.bytes.begin(), values.bytes.end());
    return record;
}

// A string parameter, in the long form (one part) from 255 characters.
inline Params stringParameter(const std::string& text)
{
    if (text.size() < 255)
        return Params().string(text);
    return Params().byte(255).word(static_cast<int32_t>(text.size())).raw(Bytes(text.begin(), text.end()));
}

inline Bytes enumRecord(int32_t value)
{
    return recordOf(5, 1, Params().word(value));
}

inline Bytes stringRecord(const std::string& text)
{
    return recordOf(14, 1, stringParameter(text));
}

inline Element beginStructure(const std::string& id, int32_t inheritance = 0)
{
    return {CGM_BEGIN_APPLICATION_STRUCTURE, stringParameter(id).string("grobject").word(inheritance)};
}

// APPLICATION STRUCTURE ATTRIBUTE: the type, then the record as a string parameter.
inline Element structureAttribute(const std::string& type, const Bytes& record)
{
    Params params = Params().string(type);
    if (record.size() < 255)
        params.byte(static_cast<uint8_t>(record.size()));
    else
        params.byte(255).word(static_cast<int32_t>(record.size()));
    return {CGM_APPLICATION_STRUCTURE_ATTRIBUTE, params.raw(record), true};
}

inline Element visibility(int32_t value)
{
    return structureAttribute("visibility", enumRecord(value));
}

inline const Element STRUCTURE_BODY = {CGM_BEGIN_APPLICATION_STRUCTURE_BODY, {}};
inline const Element END_STRUCTURE = {CGM_END_APPLICATION_STRUCTURE, {}};
