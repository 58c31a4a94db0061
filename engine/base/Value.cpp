// SPDX-License-Identifier: MIT
#include "engine/base/Value.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace mk {

namespace {
// Copies, converts and compares tagged values. The tag selects the storage to read: numbers and
// booleans share one word, strings have a member of their own, and arrays and maps live behind
// owning pointers. Const reads leave the value alone and fall back on the shared empty objects
// below, while mutable container access may replace the value.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
const Value kNull{};
}  // namespace

Value::Value(ValueVector v)
    : type_(Type::Vector), vector_(std::make_unique<ValueVector>(std::move(v))) {}

Value::Value(ValueMap v) : type_(Type::Map), map_(std::make_unique<ValueMap>(std::move(v))) {}

// Written by hand because unique_ptr members cannot be copied. Containers are duplicated in depth,
// so a copy shares nothing with its source.
Value::Value(const Value& other) : type_(other.type_), string_(other.string_) {
    // The word as a whole, whichever of its members the value holds.
    std::memcpy(&int_, &other.int_, sizeof int_);
    if (other.vector_)
        vector_ = std::make_unique<ValueVector>(*other.vector_);
    if (other.map_)
        map_ = std::make_unique<ValueMap>(*other.map_);
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // The full copy comes first so that a failed allocation leaves this value intact, and so
        // that other may lie inside this value's own container.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::int64_t Value::asInt64() const {
    switch (type_) {
        case Type::Integer:
            return int_;
        case Type::Float:
            // A real beyond the 64-bit range has no integer; casting it is undefined, so it
            // reads as the nearest end (and a range check then resets it).
            if (!std::isfinite(float_))
                return 0;
            // The bound is 2^63, which a double holds exactly, unlike the largest 64-bit integer;
            // hence >= here but a plain < for the lower end.
            if (float_ >= 9223372036854775808.0)
                return std::numeric_limits<std::int64_t>::max();
            if (float_ < -9223372036854775808.0)
                return std::numeric_limits<std::int64_t>::min();
            // Rounds towards zero: -2.9 gives -2.
            return static_cast<std::int64_t>(float_);
        case Type::Boolean:
            return bool_ ? 1 : 0;
        case Type::String:
            // Reads a leading number and ignores the rest: "12abc" gives 12, "abc" gives 0.
            return std::strtoll(string_.c_str(), nullptr, 10);
        default:
            return 0;
    }
}

int Value::asInt() const {
    // Keeps the low 32 bits rather than saturating: 4294967297 reads as 1.
    return static_cast<int>(asInt64());
}

double Value::asDouble() const {
    switch (type_) {
        case Type::Integer:
            return static_cast<double>(int_);
        case Type::Float:
            return float_;
        case Type::Boolean:
            return bool_ ? 1.0 : 0.0;
        case Type::String:
            return std::strtod(string_.c_str(), nullptr);
        default:
            return 0.0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    switch (type_) {
        case Type::Integer:
            return int_ != 0;
        case Type::Float:
            return float_ != 0.0;
        case Type::Boolean:
            return bool_;
        case Type::String:
            // Any other text is true, "False" and "0.0" included.
            return !(string_.empty() || string_ == "0" || string_ == "false");
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::Integer:
            return std::to_string(int_);
        case Type::Float: {
            // Fixed notation with six decimals: 0.5 gives "0.500000".
            std::string s = std::to_string(float_);
            return s;
        }
        case Type::Boolean:
            return bool_ ? "true" : "false";
        case Type::String:
            return string_;
        default:
            return {};
    }
}

const ValueVector& Value::asValueVector() const {
    // The pointer is tested, not the tag, because a value that was moved from keeps its tag but
    // has lost its container.
    return vector_ ? *vector_ : kEmptyVector;
}
const ValueMap& Value::asValueMap() const {
    return map_ ? *map_ : kEmptyMap;
}

ValueVector& Value::asValueVector() {
    // A change of kind discards the old content, so references into it end here.
    if (type_ != Type::Vector)
        *this = Value(ValueVector{});
    return *vector_;
}

ValueMap& Value::asValueMap() {
    if (type_ != Type::Map)
        *this = Value(ValueMap{});
    return *map_;
}

bool Value::operator==(const Value& other) const {
    // Kinds are not converted for comparison: 1, 1.0 and true are three different values.
    if (type_ != other.type_)
        return false;
    switch (type_) {
        case Type::None:
            return true;
        case Type::Integer:
            return int_ == other.int_;
        case Type::Float:
            return float_ == other.float_;
        case Type::Boolean:
            return bool_ == other.bool_;
        case Type::String:
            return string_ == other.string_;
        case Type::Vector:
            return asValueVector() == other.asValueVector();
        case Type::Map:
            return asValueMap() == other.asValueMap();
    }
    return false;
}

// The reference points into the map itself, so it is good only while that entry exists.
const Value& valueAt(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? kNull : it->second;
}

}  // namespace mk
