#pragma once
// Field reflection. A component lists its tuning fields once, in declaration order:
//
//     void Reflect(FieldVisitor& v) override {
//         Field(v, "totalLaps", totalLaps);
//         Field(v, "raceType", raceType);
//     }
//
// The same list serves JSON loading, reference remapping when a template is copied,
// and inspection. Supported field types: bool, int, float, double, std::string, the
// math types, Color, enums that declare their names (see EnumNames below), Handle<T>,
// AssetRef<T>, std::vector of any of these, and structs with a Reflect(FieldVisitor&)
// member.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/types.h"

namespace engine {

class GameObject;

// Enumerations declare their value names, in value order starting at 0, with a
// function found by argument-dependent lookup, usually a friend inside the owning class:
//     enum class RaceType { Circuit, Sprint };
//     friend constexpr auto EnumNames(RaceType) { return std::to_array<std::string_view>({"Circuit", "Sprint"}); }
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { EnumNames(e); };

struct EnumField {
    int& value;
    std::span<const std::string_view> names;
};

// A reference to another object. Set() accepts a GameObject for a component-typed
// field and picks that object's component of the field's type.
struct ReferenceField {
    Object* (*get)(const void* handle);
    bool (*set)(void* handle, Object* target);
    void* handle;
    std::string_view typeName;
};

// A shared asset (template, clip, material...) loaded by path through the asset loaders.
struct AssetField {
    std::string_view assetType;
    std::string& path;
    bool (*set)(void* ref, std::shared_ptr<void> asset);
    void* ref;
};

class FieldVisitor;

struct ListField {
    std::size_t (*size)(const void* list);
    void (*resize)(void* list, std::size_t n);
    void (*visitElement)(void* list, std::size_t i, FieldVisitor& v);
    void* list;
};

struct StructField {
    void (*reflect)(void* object, FieldVisitor& v);
    void* object;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(std::string_view name, bool& value) = 0;
    virtual void Visit(std::string_view name, int& value) = 0;
    virtual void Visit(std::string_view name, float& value) = 0;
    virtual void Visit(std::string_view name, double& value) = 0;
    virtual void Visit(std::string_view name, std::string& value) = 0;
    virtual void Visit(std::string_view name, Vec2& value) = 0;
    virtual void Visit(std::string_view name, Vec3& value) = 0;
    virtual void Visit(std::string_view name, Vec4& value) = 0;
    virtual void Visit(std::string_view name, Quat& value) = 0;
    virtual void Visit(std::string_view name, Color& value) = 0;
    virtual void Visit(std::string_view name, EnumField field) = 0;
    virtual void Visit(std::string_view name, ReferenceField field) = 0;
    virtual void Visit(std::string_view name, AssetField field) = 0;
    virtual void Visit(std::string_view name, ListField field) = 0;
    virtual void Visit(std::string_view name, StructField field) = 0;
};

// A visitor that ignores every kind of field; derive and override what you need.
class FieldVisitorBase : public FieldVisitor {
public:
    void Visit(std::string_view, bool&) override {}
    void Visit(std::string_view, int&) override {}
    void Visit(std::string_view, float&) override {}
    void Visit(std::string_view, double&) override {}
    void Visit(std::string_view, std::string&) override {}
    void Visit(std::string_view, Vec2&) override {}
    void Visit(std::string_view, Vec3&) override {}
    void Visit(std::string_view, Vec4&) override {}
    void Visit(std::string_view, Quat&) override {}
    void Visit(std::string_view, Color&) override {}
    void Visit(std::string_view, EnumField) override {}
    void Visit(std::string_view, ReferenceField) override {}
    void Visit(std::string_view, AssetField) override {}
    void Visit(std::string_view, ListField) override {}
    void Visit(std::string_view, StructField) override {}
};

// An asset held by a component: the path it was loaded from and the shared asset.
template <class T>
struct AssetRef {
    std::string path;
    std::shared_ptr<T> asset;
    T* get() const { return asset.get(); }
    T* operator->() const { return asset.get(); }
    explicit operator bool() const { return asset != nullptr; }
};

template <class T>
concept ReflectedStruct = requires(T t, FieldVisitor& v) { t.Reflect(v); };

namespace reflect_detail {
Object* ComponentOf(Object* target, bool (*matches)(Object*));

template <class T>
bool Matches(Object* o) {
    return dynamic_cast<T*>(o) != nullptr;
}
}  // namespace reflect_detail

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value);

template <class T>
void Field(FieldVisitor& v, std::string_view name, Handle<T>& handle) {
    ReferenceField f{
        [](const void* h) -> Object* { return static_cast<const Handle<T>*>(h)->Get(); },
        [](void* h, Object* target) -> bool {
            auto& typed = *static_cast<Handle<T>*>(h);
            if (target == nullptr) {
                typed.Reset();
                return true;
            }
            Object* match = reflect_detail::ComponentOf(target, &reflect_detail::Matches<T>);
            if (match == nullptr) return false;
            typed = Handle<T>(static_cast<T*>(match));
            return true;
        },
        &handle, T::kTypeName};
    v.Visit(name, f);
}

template <class T>
void Field(FieldVisitor& v, std::string_view name, AssetRef<T>& ref) {
    AssetField f{T::kAssetType, ref.path,
                 [](void* r, std::shared_ptr<void> asset) -> bool {
                     static_cast<AssetRef<T>*>(r)->asset = std::static_pointer_cast<T>(std::move(asset));
                     return true;
                 },
                 &ref};
    v.Visit(name, f);
}

template <class T>
void Field(FieldVisitor& v, std::string_view name, std::vector<T>& list) {
    ListField f{[](const void* l) { return static_cast<const std::vector<T>*>(l)->size(); },
                [](void* l, std::size_t n) { static_cast<std::vector<T>*>(l)->resize(n); },
                [](void* l, std::size_t i, FieldVisitor& inner) { Field(inner, "", (*static_cast<std::vector<T>*>(l))[i]); },
                &list};
    v.Visit(name, f);
}

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value) {
    if constexpr (NamedEnum<T>) {
        static constexpr auto names = EnumNames(T{});
        int raw = static_cast<int>(value);
        v.Visit(name, EnumField{raw, std::span<const std::string_view>(names)});
        value = static_cast<T>(raw);
    } else if constexpr (ReflectedStruct<T>) {
        v.Visit(name, StructField{[](void* o, FieldVisitor& inner) { static_cast<T*>(o)->Reflect(inner); }, &value});
    } else {
        v.Visit(name, value);
    }
}

// The display name of an enum value, or "" when out of range.
template <NamedEnum E>
std::string_view EnumName(E value) {
    static constexpr auto names = EnumNames(E{});
    auto i = static_cast<std::size_t>(value);
    return i < names.size() ? names[i] : std::string_view{};
}

}  // namespace engine
