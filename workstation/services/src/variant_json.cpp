/*
 * Turns a Variant into compact JSON text and back, for the description an archive index row keeps.
 * Each value becomes a JSON array whose first element is a one-letter kind tag and whose other
 * elements hold the content. Arrays carry their bounds, so a description with low bound 1 comes
 * back with low bound 1. The whole value is wrapped in one more array. variantFromJson refuses
 * anything that is not exactly that one-element wrapper around a value decode accepts.
 */
#include "variant_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <limits>

namespace kadrix::workstation {
using platform::Variant;
using platform::VariantArray;

namespace {

// Each value is [kind, content]; arrays keep their bounds.
QJsonValue encode(const Variant& value) {
    // A reference is written as the value it refers to, so a description passed by reference
    // stores its contents.
    const Variant& v = value.deref();
    using K = Variant::Kind;
    switch (v.kind()) {
        case K::Empty:
            return QJsonArray{"e"};
        case K::Null:
            return QJsonArray{"n"};
        case K::Bool:
            return QJsonArray{"b", v.toBool()};
        case K::Int:
            return QJsonArray{"i", v.toInt()};
        case K::Double:
            return QJsonArray{"d", v.toDouble()};
        case K::DateTime:
            // Stored as its double but tagged "t", so decode rebuilds a date time rather than a
            // plain double.
            return QJsonArray{"t", v.toDouble()};
        case K::Text:
            return QJsonArray{"s", QString::fromStdString(v.toText())};
        case K::Bytes:
            // Bytes go out as base64 text so that any byte survives JSON: the bytes "ab" become
            // "YWI=".
            return QJsonArray{
                "x", QString::fromLatin1(QByteArray::fromStdString(v.bytesValue()).toBase64())};
        case K::Array: {
            const VariantArray& a = v.array();
            QJsonArray bounds, items;
            for (int d = 1; d <= a.dimensions(); ++d)
                bounds.append(QJsonArray{a.bound(d).low, a.bound(d).count});
            // Items are written in the order items() yields them; decode places item r * cols + c
            // at row r and column c.
            for (const Variant& item : a.items()) items.append(encode(item));
            return QJsonArray{"a", bounds, items};
        }
        default:
            // Every kind not listed above is written as Empty and so comes back as Empty.
            return QJsonArray{"e"};  // object references are not kept
    }
}

bool decode(const QJsonValue& json, Variant& out) {
    const QJsonArray a = json.toArray();
    // A JSON value that is not an array converts to an empty array, so it is refused here along
    // with an empty one.
    if (a.isEmpty())
        return false;
    const QString kind = a.at(0).toString();
    if (kind == "e")
        out = Variant();
    else if (kind == "n")
        out = Variant::null();
    else if (kind == "b")
        out = Variant(a.at(1).toBool());
    else if (kind == "i")
        out = Variant(static_cast<int32_t>(a.at(1).toInteger()));
    else if (kind == "d")
        out = Variant(a.at(1).toDouble());
    else if (kind == "t")
        out = Variant::dateTime(a.at(1).toDouble());
    else if (kind == "s")
        out = Variant(a.at(1).toString().toStdString());
    else if (kind == "x")
        out = Variant::bytes(QByteArray::fromBase64(a.at(1).toString().toLatin1()).toStdString());
    else if (kind == "a") {
        const QJsonArray bounds = a.at(1).toArray();
        const QJsonArray items = a.at(2).toArray();
        // Only one or two dimensions are accepted, matching the two ways an array can be rebuilt
        // below.
        if (bounds.size() != 1 && bounds.size() != 2)
            return false;
        // Bounds of a damaged index are checked before anything is allocated: the items must
        // fill them, and every index must be a 32-bit number.
        VariantArray::Bound dims[2];
        int64_t cells = 1;
        // A low bound plus count that passes the 32-bit range fails: [[2147483647,2]] reaches
        // 2147483648 and is refused.
        for (qsizetype d = 0; d < bounds.size(); ++d) {
            const QJsonArray pair = bounds.at(d).toArray();
            dims[d] = {pair.at(0).toInt(), pair.at(1).toInt()};
            if (dims[d].count < 0 ||
                int64_t{dims[d].low} + dims[d].count - 1 > std::numeric_limits<int32_t>::max())
                return false;
            // Counts are at most 2^31 - 1, so the product of two stays below 2^62 in int64 without
            // overflow.
            cells *= dims[d].count;
        }
        // Items must fill the bounds exactly: [[0,2147483647],[0,2147483647]] with no items is
        // refused before any array is made.
        if (cells != items.size())
            return false;
        VariantArray array = bounds.size() == 1
                                 ? VariantArray::oneDimension(dims[0].low, dims[0].count)
                                 : VariantArray::twoDimensions(dims[0], dims[1]);
        // Items are decoded into a flat list first, so a bad item returns false before any cell of
        // the array is filled.
        std::vector<Variant> values(array.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            if (!decode(items.at(i), values[static_cast<size_t>(i)]))
                return false;
        if (array.dimensions() == 1) {
            // One dimension: values[i] goes to index low + i.
            for (size_t i = 0; i < values.size(); ++i)
                array.at(array.bound(1).low + static_cast<int32_t>(i)) = std::move(values[i]);
        } else {
            const auto rows = array.bound(1), cols = array.bound(2);
            // Row by row: in a two-by-three array, item 4 goes to row low + 1, column low + 1.
            for (int32_t r = 0; r < rows.count; ++r)
                for (int32_t c = 0; c < cols.count; ++c)
                    array.at(rows.low + r, cols.low + c) =
                        std::move(values[static_cast<size_t>(r * cols.count + c)]);
        }
        out = Variant(std::move(array));
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string variantToJson(const Variant& value) {
    // Wraps the value in a one-element array, which is the form variantFromJson requires.
    return QJsonDocument(QJsonArray{encode(value)}).toJson(QJsonDocument::Compact).toStdString();
}

platform::Result<Variant> variantFromJson(const std::string& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    Variant v;
    // Bad JSON, the wrong wrapper and a value decode refuses all give the same failure.
    if (!doc.isArray() || doc.array().size() != 1 || !decode(doc.array().at(0), v))
        return platform::Status::failure("damaged image description in the archive index");
    return v;
}

}  // namespace kadrix::workstation
