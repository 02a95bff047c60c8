// Small helpers shared by the FBX tests: building a document into a temporary
// file and cutting the written text into its sections.
#pragma once

#include "fbx/ascii_fbx_builder.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

namespace fbxtest {

inline CompactFbxBuilder::TimeStamp fixedStamp() { return CompactFbxBuilder::TimeStamp{2024, 5, 6, 7, 8, 9, 10}; }

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

struct DocumentOptions {
    int axisSystem = 4;
    int unitCode = 1;
    bool writeSkeleton = false;
    bool writeDeformers = false;
    bool writeTextures = false;
    int camera = -1;  // -1: leave the default
    CompactFbxBuilder::TimeStamp stamp = fixedStamp();
    std::size_t flushThreshold = 0;  // 0: the builder's default
    std::size_t chunkValues = 0;     // 0: the builder's default array chunking
    unsigned threads = 0;            // with chunkValues: worker threads (0: every core)
};

// Builds one document: BeginDocument, `body`, EndDocument. Returns the file's
// bytes, or an empty array when a step failed.
inline QByteArray buildDocument(const DocumentOptions &options,
                                const std::function<void(CompactFbxBuilder::CAsciiFbxBuilder &)> &body)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.fbx"));
    CompactFbxBuilder::CAsciiFbxBuilder builder(path, options.axisSystem, options.unitCode, options.writeSkeleton,
                                                options.writeDeformers, options.writeTextures);
    builder.SetTimeStampOverride(options.stamp);
    if (options.flushThreshold)
        builder.SetFlushThreshold(options.flushThreshold);
    if (options.chunkValues)
        builder.SetArrayChunking(options.chunkValues, options.threads);
    if (options.camera >= 0)
        builder.SetDefaultCamera(options.camera);
    if (!builder.BeginDocument())
        return QByteArray();
    if (body)
        body(builder);
    if (!builder.EndDocument())
        return QByteArray();
    return readAll(path);
}

// The text from the first object up to the end of the file.
inline QByteArray fromObjects(const QByteArray &file)
{
    static const QByteArray kObjects("Objects:  {\r\n");
    const int at = file.indexOf(kObjects);
    return at < 0 ? QByteArray() : file.mid(at + kObjects.size());
}

// The lines of the connections section, without its frame and without the
// one tab each line is indented with (rawConnectionLines keeps it).
inline QList<QByteArray> rawConnectionLines(const QByteArray &file)
{
    static const QByteArray kConnections("\r\nConnections: {\r\n");
    const int at = file.indexOf(kConnections);
    if (at < 0)
        return {};
    QByteArray body = file.mid(at + kConnections.size());
    body.chop(QByteArray("}\r\n").size());
    QList<QByteArray> lines = body.split('\n');
    lines.removeLast();  // after the last line end
    for (QByteArray &line : lines)
        line.chop(1);  // the CR
    return lines;
}

inline QList<QByteArray> connectionLines(const QByteArray &file)
{
    QList<QByteArray> lines = rawConnectionLines(file);
    for (QByteArray &line : lines)
        if (line.startsWith('\t'))
            line.remove(0, 1);
    return lines;
}

// The counts of the definitions section by object type; "" is the total.
inline std::map<std::string, int> definitionCounts(const QByteArray &file)
{
    std::map<std::string, int> counts;
    const int start = file.indexOf("Definitions:  {\r\n");
    const int end = file.indexOf("Objects:  {\r\n");
    if (start < 0 || end < 0)
        return counts;
    const QList<QByteArray> lines = file.mid(start, end - start).split('\n');
    std::string type;
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("ObjectType: \""))
            type = line.mid(13, line.indexOf('"', 13) - 13).toStdString();
        else if (line.startsWith("Count: "))
            counts[type] = line.mid(7).trimmed().toInt();
    }
    return counts;
}

// The objects in file order, as (class, id): "\tModel: 1, ..." gives ("Model", 1).
inline QList<QPair<QByteArray, quint64>> objectHeaders(const QByteArray &file)
{
    QList<QPair<QByteArray, quint64>> headers;
    QByteArray objects = fromObjects(file);
    const int connections = objects.indexOf("\r\nConnections: {\r\n");
    if (connections >= 0)
        objects.truncate(connections);
    for (const QByteArray &line : objects.split('\n')) {
        if (line.size() < 2 || line[0] != '\t' || line[1] == '\t' || line[1] == '}')
            continue;
        const int colon = line.indexOf(": ");
        const int comma = line.indexOf(',', colon);
        if (colon < 0 || comma < 0)
            continue;
        headers.append({line.mid(1, colon - 1), line.mid(colon + 2, comma - colon - 2).toULongLong()});
    }
    return headers;
}

}  // namespace fbxtest
