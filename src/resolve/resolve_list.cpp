/*
 * Turns the computed meshes of a parameter list into meshes of plain numbers. For each one a
 * MeshEvaluator parses and checks the expressions (prepare), gets a table's count and first base
 * (tableStart), then alternates evaluate and nextBase to build one mesh per entry. Evaluation
 * recurses: an expression asks its Environment for a name, which leads back to
 * MeshEvaluator::nameValue and perhaps into another expression. Open files and the overall read
 * budget sit in one ResolveSources per call. prepare must succeed before the other evaluator
 * calls; it reads no file, so checkMeshExpressions can run on it alone.
 */
#include "resolve/resolve_list.h"

#include "extract/source_file.h"
#include "resolve/expression.h"
#include "resolve/field_paths.h"

#include <QCoreApplication>

#include <array>
#include <limits>
#include <map>
#include <memory>

namespace resolve {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("Resolve", text); }

// Bytes read around each header field an expression reads.
constexpr qint64 kReadAhead = 16 * 1024;

// Reads across one resolve: a list of many tables cannot spend more.
constexpr std::int64_t kMaxReadsPerList = std::int64_t(1) << 24;

// These serve both as keys of m_table and as the field name a failure reports.
const QString kRepeatKey = QStringLiteral("Repeat");
const QString kBaseKey = QStringLiteral("Base");
const QString kNextKey = QStringLiteral("Next");

// One file expressions read: opened on the first read, kept for the resolve.
class ResolveSource {
public:
    explicit ResolveSource(QString path) : m_path(std::move(path)) {}

    // Tries to open once and remembers the outcome, so later expressions on a bad file get the
    // same reason without another attempt. Must come before read().
    bool ensureOpen(QString &reason)
    {
        if (!m_tried) {
            m_tried = true;
            if (m_path.isEmpty())
                m_error = tr("the list names no source");
            else if (!m_file.open(m_path))
                m_error = m_file.openError();
            // Header fields lie scattered over the file: read a little at each.
            m_file.setReadAhead(kReadAhead);
        }
        reason = m_error;
        return m_error.isEmpty();
    }
    bool read(std::int64_t address, int bytes, bool bigEndian, std::uint64_t &value)
    {
        // Subtracts from the size instead of adding to the address, since an address near the
        // 64-bit maximum would overflow. In a file of 100 bytes a 4-byte read may start at 96 at
        // the latest.
        if (address < 0 || address > m_file.size() - bytes)
            return false;
        // Room for the widest value that fits `value`; `bytes` must not exceed 8.
        unsigned char buffer[8] = {};
        m_file.seek(address);
        // A short read or a file that changed meanwhile fails, so no value is built from partial
        // or mixed data.
        if (m_file.read(buffer, bytes) != bytes || m_file.changed())
            return false;
        value = 0;
        // Shifts bytes in from the most significant one. The file bytes 12 34 (hex) give 0x1234 in
        // big-endian order; in little-endian order index 1 is taken first, giving 0x3412.
        for (int i = 0; i < bytes; ++i) {
            const int at = bigEndian ? i : bytes - 1 - i;
            value = (value << 8) | buffer[at];
        }
        return true;
    }
    std::int64_t size() const { return m_file.size(); }

private:
    QString m_path;
    SourceFile m_file;
    // Separates "not opened yet" from "opened without error", as m_error is empty in both cases.
    bool m_tried = false;
    QString m_error;
};

// The files of one resolve, by source slot: a field's expression reads the
// file its record lies in (the shared source, or that slot's own file of a
// multi-source list). Slots naming one file share its reader; the read
// budget is the whole resolve's.
class ResolveSources {
public:
    explicit ResolveSources(const ParameterList &list)
    {
        for (int k = 0; k < kSourceCount; ++k) {
            const QString &path = list.sourcePathFor(static_cast<SourceSlot>(k));
            // operator[] makes an empty pointer for a path not met before; a path seen already
            // yields the reader made for the earlier slot.
            std::unique_ptr<ResolveSource> &file = m_byPath[path];
            if (!file)
                file = std::make_unique<ResolveSource>(path);
            // The plain pointer stays valid because the map owns the reader on the heap for as
            // long as this object lives.
            m_slots[static_cast<std::size_t>(k)] = file.get();
        }
    }
    ResolveSource &forSlot(SourceSlot slot) { return *m_slots[static_cast<std::size_t>(slotIndex(slot))]; }
    // Counts the attempt before testing it, so once the 16777216 reads are spent each further one
    // is refused.
    bool takeRead() { return ++m_reads <= kMaxReadsPerList; }

private:
    std::map<QString, std::unique_ptr<ResolveSource>> m_byPath;
    std::array<ResolveSource *, kSourceCount> m_slots{};
    std::int64_t m_reads = 0;
};

// Ends with the message's line break. checkMeshExpressions strips the prefix by cutting at the
// first newline, so no earlier part may contain one.
QString failurePrefix(int mesh, std::optional<std::int64_t> entry)
{
    // The texts and their "MainWindow" context are translation lookup keys; a changed letter here
    // would miss the existing translation.
    QString text = QCoreApplication::translate("MainWindow", "Error occured while checking params") +
                   QCoreApplication::translate("MainWindow", ", mesh %1").arg(mesh);
    if (entry)
        text += tr(", entry %1").arg(*entry);
    return text + QStringLiteral(":\n");
}

// One mesh entry of the list with its parsed expressions.
class MeshEvaluator {
public:
    MeshEvaluator(const MeshParamSet &mesh, int meshIndex, bool bigEndian, ResolveSources &sources)
        : m_template(mesh), m_meshIndex(meshIndex), m_bigEndian(bigEndian), m_sources(sources)
    {
    }

    // Parses every expression and checks the fields they compute and name.
    std::optional<ResolveFailure> prepare()
    {
        // Field references need a mesh that can be written, and the template is const. The copy
        // serves only to list which paths exist; its references end with this call.
        MeshParamSet probe = m_template;
        std::map<QString, Field> fields = fieldMap(probe);
        // Parses one field's expression and stores it under the lower-case path, the form in which
        // nameValue looks it up, so spelling in another case still finds the field.
        auto parseOne = [&](const QString &field, const QString &text) -> std::optional<ResolveFailure> {
            ParseError error;
            std::optional<Expression> parsed = Expression::parse(text, &error);
            if (!parsed)
                return failure(std::nullopt, field, text,
                               tr("Invalid expression of %1 (\"%2\") %3!").arg(field, text, describe(error)));
            // Names are checked here rather than on evaluation, so a misspelt one is reported even
            // when no source can be opened.
            for (const QString &name : parsed->fieldNames())
                if (!fields.count(name.toLower()))
                    return failure(std::nullopt, field, text,
                                   tr("%1 names %2, which is not a field of this mesh (\"%3\")!")
                                       .arg(field, name, text));
            m_parsed.emplace(field.toLower(), Parsed{field, std::move(*parsed)});
            return std::nullopt;
        };
        for (const auto &entry : m_template.Expressions) {
            if (!fields.count(entry.first.toLower()))
                return failure(std::nullopt, entry.first, entry.second,
                               tr("%1 is not a field of this mesh (\"%2\")!").arg(entry.first, entry.second));
            if (auto f = parseOne(entry.first, entry.second))
                return f;
        }
        const std::pair<const QString *, const QString *> tableKeys[] = {
            {&kRepeatKey, &m_template.Repeat}, {&kBaseKey, &m_template.Base}, {&kNextKey, &m_template.Next}};
        for (const auto &key : tableKeys) {
            // An absent key gets no entry in m_table; tableStart and nextBase test for that and
            // keep their defaults.
            if (key.second->isEmpty())
                continue;
            ParseError error;
            std::optional<Expression> parsed = Expression::parse(*key.second, &error);
            if (!parsed)
                return failure(std::nullopt, *key.first, *key.second,
                               tr("Invalid expression of %1 (\"%2\") %3!")
                                   .arg(*key.first, *key.second, describe(error)));
            // Table keys are evaluated between entries, when m_fields is still empty or refers to
            // the entry before, so a field name would have no proper value there.
            if (!parsed->fieldNames().isEmpty())
                return failure(std::nullopt, *key.first, *key.second,
                               tr("%1 may read the source, index and base, but no field (\"%2\")!")
                                   .arg(*key.first, *key.second));
            m_table.emplace(*key.first, std::move(*parsed));
        }
        return std::nullopt;
    }

    // "Repeat" alone makes a table. Without it "Base" and "Next" are still parsed by prepare but
    // not evaluated.
    bool isTable() const { return !m_template.Repeat.isEmpty(); }

    // The table's entry count, and its first base.
    std::optional<ResolveFailure> tableStart(std::int64_t &count, std::int64_t &base)
    {
        // Needs a table: evalTableKey looks "Repeat" up with at(), which throws when prepare
        // stored none. Zero is the first base when "Base" is absent.
        count = 1;
        base = 0;
        if (auto f = evalTableKey(kRepeatKey, std::nullopt, std::nullopt, count))
            return f;
        // Zero is allowed and makes the mesh vanish from the resolved list. The upper bound is
        // tested before any entry is built, so a huge count costs no memory.
        if (count < 0 || count > kMaxTableEntries)
            return failure(std::nullopt, kRepeatKey, m_template.Repeat,
                           tr("Cannot evaluate %1 = \"%2\": a table holds 0 to %3 entries, not %4!")
                               .arg(kRepeatKey, m_template.Repeat)
                               .arg(kMaxTableEntries)
                               .arg(count));
        if (m_table.count(kBaseKey))
            return evalTableKey(kBaseKey, std::nullopt, std::nullopt, base);
        return std::nullopt;
    }
    std::optional<ResolveFailure> nextBase(std::int64_t index, std::int64_t &base)
    {
        // Without "Next" each entry keeps the first base, and its expressions can differ only
        // through `index`.
        if (!m_table.count(kNextKey))
            return std::nullopt;
        // `base` is both input and output: it is copied into the optional argument first and
        // overwritten only on success.
        return evalTableKey(kNextKey, index, base, base);
    }

    // Entry `index` at `base` (both absent outside a table), with plain numbers.
    std::optional<ResolveFailure> evaluate(std::optional<std::int64_t> index, std::optional<std::int64_t> base,
                                           MeshParamSet &out, std::vector<FieldValue> *values = nullptr)
    {
        // Starts from the unresolved mesh each time, so nothing computed for one entry carries
        // over into the next.
        out = m_template;
        m_entry = index;
        m_index = index;
        m_base = base;
        // These references point into `out`, which must stay where it is until this call ends.
        // They are rebuilt per entry because the caller's vector may move its meshes as it grows.
        m_fields = fieldMap(out);
        // Remembered results depend on index and base, so they hold for one entry only.
        m_state.clear();
        m_values.clear();
        // Evaluates everything before storing anything. Expressions pass each other full 64-bit
        // values through m_values; the 32-bit limit applies only at the store below.
        for (const auto &entry : m_template.Expressions) {
            std::int64_t value = 0;
            if (auto f = evaluateField(entry.first.toLower(), value))
                return f;
        }
        bool countsChanged = false;
        for (const auto &entry : m_template.Expressions) {
            const QString key = entry.first.toLower();
            // Present for each expression, since the loop above returned on the first failure.
            const std::int64_t value = m_values.at(key);
            // Addresses take any 64-bit value (the check then tests them
            // against their file); counts, strides and steps are 32-bit.
            if (!m_fields.at(key).ref.assign(value))
                return failure(m_entry, entry.first, entry.second,
                               tr("Cannot evaluate %1 = \"%2\": %3 does not fit in 32 bits!")
                                   .arg(entry.first, entry.second)
                                   .arg(value));
            // Reported in the order of the mesh's expressions, with the spelling used there.
            if (values)
                values->push_back(FieldValue{entry.first, value});
            // Matching the end of the path catches the mesh's own "VertexCount" as well as
            // "VertexParamSets[0].VertexCount".
            countsChanged = countsChanged || key.endsWith(QLatin1String("vertexcount")) ||
                            key.endsWith(QLatin1String("polygonvertexindexcount"));
        }
        // A mesh of one vertex set: its count is the mesh's.
        if (out.VertexParamSets.size() == 1 && m_values.count(QStringLiteral("vertexcount")) &&
            !m_values.count(QStringLiteral("vertexparamsets[0].vertexcount")))
            out.VertexParamSets.front().VertexCount = out.VertexCount;
        // Must follow the stores and the copy to the single vertex set, so that the derived counts
        // start from final numbers.
        if (countsChanged)
            computeDerivedCounts(out);
        // Outside a table there is no index, and "{index}" stays in the name as written.
        if (index)
            out.MeshName.replace(QLatin1String("{index}"), QString::number(*index));
        // Leaves only plain numbers in the result. The template keeps its own expressions, which
        // the next entry needs.
        out.Expressions.clear();
        out.Repeat.clear();
        out.Base.clear();
        out.Next.clear();
        return std::nullopt;
    }

private:
    // A parsed expression with its field's path as the list spells it, for messages; the map key
    // holds the lower-case form.
    struct Parsed {
        QString field;
        Expression expression;
    };
    // A field missing from m_state has not been started. Evaluating means its expression is on the
    // current call chain; Done means m_values holds its result.
    enum class State { Evaluating, Done };

    struct Field {
        FieldRef ref;
        SourceSlot source;
    };

    // The evaluation of one expression, reading the source of the field it
    // computes.
    class Environment : public EvalEnvironment {
    public:
        Environment(MeshEvaluator &owner, ResolveSource &source) : m_owner(owner), m_source(source) {}
        bool readBytes(std::int64_t address, int bytes, bool bigEndian, std::uint64_t &value) override
        {
            return m_source.read(address, bytes, bigEndian, value);
        }
        bool nameValue(const QString &name, std::int64_t &value, EvalError &error) override
        {
            // Lower-cased because m_parsed and m_fields are keyed that way.
            return m_owner.nameValue(name.toLower(), value, error);
        }
        std::int64_t sourceSize() const override { return m_source.size(); }
        bool listIsBigEndian() const override { return m_owner.m_bigEndian; }
        std::optional<std::int64_t> index() const override { return m_owner.m_index; }
        std::optional<std::int64_t> base() const override { return m_owner.m_base; }
        bool takeRead() override
        {
            // The field's own budget is tested first, so a read it refuses is not charged to the
            // whole resolve.
            return ++m_owner.m_fieldReads <= kMaxReadsPerField && m_owner.m_sources.takeRead();
        }

    private:
        MeshEvaluator &m_owner;
        ResolveSource &m_source;
    };

    // Maps lower-case paths to references into `mesh`, so the map may be used only while that mesh
    // exists and stays in place.
    static std::map<QString, Field> fieldMap(MeshParamSet &mesh)
    {
        std::map<QString, Field> fields;
        forEachIntegerField(mesh, [&](const IntegerField &f) {
            fields.emplace(f.Path.toLower(), Field{f.Ref, f.Source});
        });
        return fields;
    }

    ResolveFailure failure(std::optional<std::int64_t> entry, const QString &field, const QString &text,
                           const QString &message) const
    {
        ResolveFailure f;
        f.Message = failurePrefix(m_meshIndex, entry) + message;
        f.Mesh = m_meshIndex;
        f.Field = field;
        f.Expression = text;
        return f;
    }

    static bool openSourceFor(const Expression &e, ResolveSource &source, QString &reason)
    {
        // An expression that does not use the source succeeds without a file, so plain arithmetic
        // resolves even when the list names none.
        return !e.usesSource() || source.ensureOpen(reason);
    }

    std::optional<ResolveFailure> evalTableKey(const QString &key, std::optional<std::int64_t> index,
                                               std::optional<std::int64_t> base, std::int64_t &out)
    {
        const Expression &e = m_table.at(key);
        // Overwrites the index and base of the previous entry; evaluate sets both again. "Repeat"
        // and "Base" pass neither, "Next" passes those of the entry before.
        m_index = index;
        m_base = base;
        // Each evaluation of a table key gets a fresh per-field read budget.
        m_fieldReads = 0;
        // A table walks the vertex data's file, as the mesh's own counts do.
        ResolveSource &source = m_sources.forSlot(SourceSlot::Position);
        QString reason;
        if (!openSourceFor(e, source, reason))
            return failure(index, key, e.text(),
                           tr("Cannot evaluate %1 = \"%2\": %3!").arg(key, e.text(), reason));
        Environment env(*this, source);
        EvalError error;
        const std::optional<std::int64_t> value = e.evaluate(env, error);
        if (!value)
            return failure(index, key, e.text(),
                           tr("Cannot evaluate %1 = \"%2\": %3!").arg(key, e.text(), describe(error)));
        out = *value;
        return std::nullopt;
    }

    // Evaluates a computed field once per entry; the top-level call owns the
    // read budget and reports the failure.
    std::optional<ResolveFailure> evaluateField(const QString &key, std::int64_t &value)
    {
        // Reset only here, not in nameValue, so all expressions reached from this field draw on
        // one budget. A field already evaluated costs no reads.
        m_fieldReads = 0;
        m_depth = 0;
        EvalError error;
        if (nameValue(key, value, error))
            return std::nullopt;
        // The failure names the field asked for, even when the error arose in an expression it
        // refers to; describe(error) supplies the detail.
        const Parsed &p = m_parsed.at(key);
        return failure(m_entry, p.field, p.expression.text(),
                       tr("Cannot evaluate %1 = \"%2\": %3!").arg(p.field, p.expression.text(), describe(error)));
    }

    // Gives a plain field's stored number, or evaluates a computed field at first use and
    // remembers the result. `key` must be lower case.
    bool nameValue(const QString &key, std::int64_t &value, EvalError &error)
    {
        const auto parsed = m_parsed.find(key);
        if (parsed == m_parsed.end()) {
            const auto field = m_fields.find(key);
            if (field == m_fields.end()) {
                error.Kind = EvalErrorKind::UnknownName;
                error.Detail = key;
                return false;
            }
            value = field->second.ref.value();
            return true;
        }
        const auto state = m_state.find(key);
        if (state != m_state.end()) {
            // The field was reached again from its own expression. If VertexCount names a set's
            // count and that count names VertexCount, the second arrival at VertexCount ends here.
            if (state->second == State::Evaluating) {
                error.Kind = EvalErrorKind::Cycle;
                error.Detail = parsed->second.field;
                return false;
            }
            value = m_values.at(key);
            return true;
        }
        // A chain without a cycle can still be long, and each link is a nested call; the limit
        // bounds the stack.
        if (m_depth >= kMaxNesting) {
            error.Kind = EvalErrorKind::Nesting;
            error.Detail = parsed->second.field;
            return false;
        }
        // A named field reads its own source, which may differ from that of the expression naming
        // it, so each expression gets its own Environment.
        ResolveSource &source = m_sources.forSlot(m_fields.at(key).source);
        QString reason;
        if (!openSourceFor(parsed->second.expression, source, reason)) {
            // A file that cannot be opened is passed on as a read error, with the reason for
            // opening in Detail.
            error.Kind = EvalErrorKind::ReadOutside;
            error.Detail = reason;
            return false;
        }
        // Must be set before evaluating, or a cycle would recurse up to the nesting limit and be
        // reported as nesting.
        m_state[key] = State::Evaluating;
        ++m_depth;
        Environment env(*this, source);
        const std::optional<std::int64_t> result = parsed->second.expression.evaluate(env, error);
        --m_depth;
        // The state stays Evaluating, which does no harm: the failure ends the whole entry, and
        // evaluate clears the states before another.
        if (!result)
            return false;
        m_state[key] = State::Done;
        m_values[key] = *result;
        value = *result;
        return true;
    }

    // Held by reference: the mesh must outlive the evaluator and stay unchanged meanwhile.
    const MeshParamSet &m_template;
    int m_meshIndex;
    bool m_bigEndian;
    ResolveSources &m_sources;
    std::map<QString, Parsed> m_parsed;
    std::map<QString, Expression> m_table;
    std::map<QString, Field> m_fields;
    std::map<QString, State> m_state;
    std::map<QString, std::int64_t> m_values;
    // The entry named in failure messages. Unlike m_index, evaluating a table key leaves it alone.
    std::optional<std::int64_t> m_entry;
    std::optional<std::int64_t> m_index;
    std::optional<std::int64_t> m_base;
    int m_fieldReads = 0;
    int m_depth = 0;
};

}  // namespace

bool hasComputedMeshes(const ParameterList &list)
{
    for (const MeshParamSet &mesh : list.MeshParamSets)
        if (mesh.isComputed())
            return true;
    return false;
}

std::optional<ResolveFailure> resolveList(ParameterList &list)
{
    if (!hasComputedMeshes(list))
        return std::nullopt;
    // Shared by all meshes of the list, so a file is opened once and the read budget covers the
    // whole list.
    ResolveSources sources(list);
    // Built aside and moved into the list only at the end. Any early return leaves the list
    // untouched, and the evaluators' references into its meshes stay valid meanwhile.
    std::vector<MeshParamSet> resolved;
    resolved.reserve(list.MeshParamSets.size());
    std::int64_t tableEntries = 0;
    for (std::size_t i = 0; i < list.MeshParamSets.size(); ++i) {
        const MeshParamSet &mesh = list.MeshParamSets[i];
        if (!mesh.isComputed()) {
            resolved.push_back(mesh);
            continue;
        }
        MeshEvaluator evaluator(mesh, static_cast<int>(i), list.IsBigEndian, sources);
        if (auto f = evaluator.prepare())
            return f;
        if (!evaluator.isTable()) {
            // Evaluated directly in its final place; nothing is added to the vector until evaluate
            // returns.
            resolved.emplace_back();
            if (auto f = evaluator.evaluate(std::nullopt, std::nullopt, resolved.back()))
                return f;
            continue;
        }
        std::int64_t count = 0;
        std::int64_t base = 0;
        if (auto f = evaluator.tableStart(count, base))
            return f;
        // Each table may pass its own limit and the sum still be too large: two of 40000 entries
        // give 80000, above 65536. Tested before this table's entries are built.
        tableEntries += count;
        if (tableEntries > kMaxTableEntries) {
            ResolveFailure f;
            f.Mesh = static_cast<int>(i);
            f.Field = kRepeatKey;
            f.Expression = mesh.Repeat;
            f.Message = failurePrefix(f.Mesh, std::nullopt) +
                        tr("The list's tables hold more than %1 entries in all!").arg(kMaxTableEntries);
            return f;
        }
        for (std::int64_t k = 0; k < count; ++k) {
            // The base for entry k comes from entry k - 1. With a first base of 100 and a "Next"
            // that adds 32, the entries get 100, 132 and 164. "Next" is not evaluated after the
            // last entry.
            if (k > 0)
                if (auto f = evaluator.nextBase(k - 1, base))
                    return f;
            resolved.emplace_back();
            if (auto f = evaluator.evaluate(k, base, resolved.back()))
                return f;
        }
    }
    list.MeshParamSets = std::move(resolved);
    return std::nullopt;
}

QString checkMeshExpressions(const MeshParamSet &mesh)
{
    // An empty list and a fixed byte order suffice, because prepare only parses and compares
    // names.
    ParameterList none;
    ResolveSources sources(none);
    MeshEvaluator evaluator(mesh, 0, false, sources);
    // Drops the prefix naming the mesh, whose index 0 means nothing here, and keeps the text after
    // the line break.
    if (std::optional<ResolveFailure> f = evaluator.prepare())
        return f->Message.mid(f->Message.indexOf(QLatin1Char('\n')) + 1);
    return QString();
}

std::optional<ResolveFailure> evaluateMesh(const ParameterList &list, const MeshParamSet &mesh,
                                           std::vector<FieldValue> &values, int entry)
{
    // Cleared first, so a failure in prepare or tableStart does not leave values of an earlier
    // call behind.
    values.clear();
    ResolveSources sources(list);
    MeshEvaluator evaluator(mesh, 0, list.IsBigEndian, sources);
    if (auto f = evaluator.prepare())
        return f;
    MeshParamSet out;
    if (!evaluator.isTable())
        return evaluator.evaluate(std::nullopt, std::nullopt, out, &values);
    std::int64_t count = 0;
    std::int64_t base = 0;
    if (auto f = evaluator.tableStart(count, base))
        return f;
    // A base can only be reached by stepping from the first one: entry 3 evaluates "Next" for the
    // indices 0, 1 and 2. The count bounds the walk.
    for (std::int64_t k = 1; k <= entry && k < count; ++k)
        if (auto f = evaluator.nextBase(k - 1, base))
            return f;
    return evaluator.evaluate(entry < count ? std::optional<std::int64_t>(entry) : std::optional<std::int64_t>(0),
                              base, out, &values);
}

}  // namespace resolve
