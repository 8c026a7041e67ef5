#pragma once

#include <string>

#include "engine/Variant.h"

namespace engine {

// One field of a table. It follows the table's cursor: Value() reads the current record.
class Field : public Object {
public:
    virtual std::string Name() = 0;

    // The field's value in the current record; NoCurrentRecord at EOF. The field keeps the value
    // read, so that a read per field of every record copied needs no new Variant: the reference
    // is the field's own, and the next read of this field overwrites it. Copy it to keep it.
    virtual const Variant& Value() = 0;

    // Sets the field of the record begun with AddNew, converted to the field's type.
    // Throws ValueRefused for a value that does not fit; an empty Variant stores no value.
    virtual void SetValue(const Variant& value) = 0;
};

}  // namespace engine
