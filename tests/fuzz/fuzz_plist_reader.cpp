// libFuzzer target for the property-list reader (and the writer behind it): any bytes as
// a file's text must read without a crash or a sanitizer report, and what was read must
// write and read again.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "plist/Plist.h"

namespace {

void walk(plistDict& node, int depth) {
  if (depth > plist::kMaxNestingDepth + 1) __builtin_trap();
  if (node.isArray())
    for (int i = 0; i < node.count(); ++i)
      if (node.keys()[i] != QString::number(i)) __builtin_trap();
  node.MoveLast();
  for (node.MoveFirst(); !node.eof(); node.MoveNext()) {
    const QString key = node.CurrentKey();
    const QString type = node.GetType(key);
    node.GetValue(key);
    node.GetInteger(key);
    node.GetDouble(key);
    node.GetBoolean(key);
    // GetDate asks for the local time zone, slow under the sanitizers: date values only
    // (the model tests cover GetDate on other text).
    if (type == "date") node.GetDate(key);
    if (type == "dict" || type == "array") {
      plistDict* c = node.child(key);
      if (!c) __builtin_trap();
      walk(*c, depth + 1);
    }
  }
}

void check(const QByteArray& input) {
  plist doc;
  doc.LoadText(input);
  walk(doc.root(), 1);
  plist again;
  again.LoadText(doc.text().toUtf8());
  walk(again.root(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}
