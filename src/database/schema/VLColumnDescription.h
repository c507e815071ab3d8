#pragma once

#include "database/rows/VLColumnText.h"
#include "database/sql/VLSqlValue.h"
#include "database/sql/VLStatementCursors.h"

#include <optional>
#include <string>
#include <typeindex>
#include <vector>

/** One constraint of a column definition, written in the order the column lists them. */
struct VLColumnConstraint
{
    enum class Kind
    {
        primaryKey,   ///< "PRIMARY KEY [ASC|DESC] [ON CONFLICT ...] AUTOINCREMENT"
        defaultValue, ///< "DEFAULT (v)"
        unique        ///< "UNIQUE"
    };

    Kind kind = Kind::unique;
    int defaultValue = 0;
    int primaryKeyDirection = 0;                ///< 0 unspecified, 1 ascending, 2 descending
    std::optional<int> primaryKeyConflictAction; ///< 0 rollback .. 4 replace

    static VLColumnConstraint primaryKeyAutoincrement() { return make (Kind::primaryKey); }
    static VLColumnConstraint isUnique()                { return make (Kind::unique); }

    static VLColumnConstraint withDefault (int value)
    {
        auto constraint = make (Kind::defaultValue);
        constraint.defaultValue = value;
        return constraint;
    }

private:
    static VLColumnConstraint make (Kind kind)
    {
        VLColumnConstraint constraint;
        constraint.kind = kind;
        return constraint;
    }
};

/** A unique address for each record field a column can be bound to, so a condition
    can name a column by its field. */
template <auto Member>
inline constexpr char vlFieldTag = 0;

template <typename>
struct VLMemberTraits;

template <typename Record, typename Value>
struct VLMemberTraits<Value Record::*>
{
    using RecordType = Record;
    using ValueType = Value;
};

/** How a field of type T is bound, read and typed. */
template <typename T>
struct VLColumnValue;

template <>
struct VLColumnValue<int>
{
    static constexpr auto kind = VLSqlValueKind::integer32;
    static void bind (int v, VLBindCursor& c) { c.bindInt (v); }
    static void read (int& v, VLRowCursor& c) { v = c.readInt(); }
};

template <>
struct VLColumnValue<bool>
{
    static constexpr auto kind = VLSqlValueKind::boolean;
    static void bind (bool v, VLBindCursor& c) { c.bindInt (v ? 1 : 0); }
    static void read (bool& v, VLRowCursor& c) { v = c.readInt() != 0; }
};

template <>
struct VLColumnValue<juce::int64>
{
    static constexpr auto kind = VLSqlValueKind::integer64;
    static void bind (juce::int64 v, VLBindCursor& c) { c.bindInt64 (v); }
    static void read (juce::int64& v, VLRowCursor& c) { v = (juce::int64) c.readInt64(); }
};

template <>
struct VLColumnValue<float>
{
    static constexpr auto kind = VLSqlValueKind::real;
    static void bind (float v, VLBindCursor& c) { c.bindDouble ((double) v); }
    static void read (float& v, VLRowCursor& c) { v = (float) c.readDouble(); }
};

template <>
struct VLColumnValue<std::string>
{
    static constexpr auto kind = VLSqlValueKind::text;
    static void bind (const std::string& v, VLBindCursor& c) { c.bindText (v); }
    static void read (std::string& v, VLRowCursor& c) { v = c.readText(); }
};

/** JUCE values stored as text through their column text conversion. */
template <typename T>
struct VLColumnValue
{
    static constexpr auto kind = VLSqlValueKind::text;
    static void bind (const T& v, VLBindCursor& c) { c.bindText (toColumnText (v)); }
    static void read (T& v, VLRowCursor& c) { fromColumnText (v, c.readText()); }
};

/** One column of a table: its name, value kind, constraints, and the record field it is
    bound to. Every column of the schema is NOT NULL. */
struct VLColumnDescription
{
    std::string name;
    VLSqlValueKind kind = VLSqlValueKind::integer32;
    std::vector<VLColumnConstraint> constraints;

    std::type_index recordType = typeid (void);
    const void* fieldId = nullptr;
    void (*bind) (const void* record, VLBindCursor&) = nullptr;
    void (*read) (void* record, VLRowCursor&) = nullptr;

    bool isPrimaryKey() const noexcept;
    std::optional<int> getDefaultValue() const noexcept;

    /** The column bound to a record field, typed by the field. */
    template <auto Member>
    static VLColumnDescription of (std::string columnName, std::vector<VLColumnConstraint> columnConstraints = {})
    {
        using Traits = VLMemberTraits<decltype (Member)>;
        using Record = typename Traits::RecordType;
        using Value = typename Traits::ValueType;

        VLColumnDescription column;
        column.name = std::move (columnName);
        column.kind = VLColumnValue<Value>::kind;
        column.constraints = std::move (columnConstraints);
        column.recordType = typeid (Record);
        column.fieldId = &vlFieldTag<Member>;
        column.bind = [] (const void* record, VLBindCursor& cursor)
        {
            VLColumnValue<Value>::bind (static_cast<const Record*> (record)->*Member, cursor);
        };
        column.read = [] (void* record, VLRowCursor& cursor)
        {
            VLColumnValue<Value>::read (static_cast<Record*> (record)->*Member, cursor);
        };
        return column;
    }
};
