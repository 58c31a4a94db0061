// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mk {

class Value;
// Sorted keys: a map written twice gives the same bytes, and key order carries no meaning.
using ValueMap = std::map<std::string, Value>;
using ValueVector = std::vector<Value>;

// A tagged value: integer (held as 64 bits so that Unix times survive 2038), float, boolean,
// string, array or nested map. Reading a value as another kind converts it the forgiving way
// the game expects: a missing or empty value reads as 0, false or "", an integer read as a
// boolean is true when non-zero.
class Value {
public:
    enum class Type { None, Integer, Float, Boolean, String, Vector, Map };

    Value() = default;
    Value(int v) : type_(Type::Integer), int_(v) {}
    Value(long v) : type_(Type::Integer), int_(v) {}
    Value(long long v) : type_(Type::Integer), int_(v) {}
    Value(unsigned v) : type_(Type::Integer), int_(v) {}
    Value(double v) : type_(Type::Float), float_(v) {}
    Value(float v) : type_(Type::Float), float_(v) {}
    Value(bool v) : type_(Type::Boolean), bool_(v) {}
    Value(const char* v) : type_(Type::String), string_(v ? v : "") {}
    Value(std::string v) : type_(Type::String), string_(std::move(v)) {}
    Value(ValueVector v);
    Value(ValueMap v);

    Value(const Value& other);
    Value(Value&& other) noexcept = default;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept = default;
    ~Value() = default;

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::None; }

    int asInt() const;  // truncates a 64-bit integer to 32 bits, as the game's records are int
    std::int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;
    // Empty containers for values of another kind.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    // Mutable access turns a value of another kind into an empty container first.
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    Type type_ = Type::None;
    // Only the member of the value's type is ever read: one word for all three keeps a value
    // (and so each entry of a map) smaller.
    union {
        std::int64_t int_ = 0;
        double float_;
        bool bool_;
    };
    std::string string_;
    std::unique_ptr<ValueVector> vector_;
    std::unique_ptr<ValueMap> map_;
};

// Reading a key that is missing yields the empty value and never inserts the key, so a read
// can never add a key to a saved file.
const Value& valueAt(const ValueMap& map, const std::string& key);
inline int intAt(const ValueMap& m, const std::string& k) {
    return valueAt(m, k).asInt();
}
inline std::int64_t int64At(const ValueMap& m, const std::string& k) {
    return valueAt(m, k).asInt64();
}
inline bool boolAt(const ValueMap& m, const std::string& k) {
    return valueAt(m, k).asBool();
}
inline float floatAt(const ValueMap& m, const std::string& k) {
    return valueAt(m, k).asFloat();
}
inline std::string stringAt(const ValueMap& m, const std::string& k) {
    return valueAt(m, k).asString();
}

}  // namespace mk
