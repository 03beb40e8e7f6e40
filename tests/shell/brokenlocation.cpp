#include "brokenlocation.h"

#include <gio/gio.h>

#include <cstdlib>
#include <cstring>

namespace {

// --- the enumerator: N entries, then an error --------------------------------

struct TBrokenEnumerator {
  GFileEnumerator Parent;
  // Next counts the entries handed out so far; Count is how many to hand out before failing.
  int Next;
  int Count;
};
struct TBrokenEnumeratorClass {
  GFileEnumeratorClass ParentClass;
};

G_DEFINE_TYPE(TBrokenEnumerator, broken_enumerator, G_TYPE_FILE_ENUMERATOR)

GFileInfo* brokenNextFile(GFileEnumerator* enumerator, GCancellable*, GError** error) {
  auto* self = reinterpret_cast<TBrokenEnumerator*>(enumerator);
  // Once Count entries are out, this call and every later one fail with a connection-closed error;
  // with Count 0 the first call already fails.
  if (self->Next >= self->Count) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "The share went away");
    return nullptr;
  }
  // The pre-increment makes names 1-based: Count 2 yields entry-1, then entry-2.
  gchar* name = g_strdup_printf("entry-%d", ++self->Next);
  GFileInfo* info = g_file_info_new();
  g_file_info_set_name(info, name);
  g_file_info_set_display_name(info, name);
  g_file_info_set_file_type(info, G_FILE_TYPE_REGULAR);
  g_file_info_set_size(info, 1);
  g_free(name);
  return info;
}

// Nothing is held open, so closing always succeeds.
gboolean brokenClose(GFileEnumerator*, GCancellable*, GError**) {
  return TRUE;
}

void broken_enumerator_init(TBrokenEnumerator* self) {
  self->Next = 0;
  self->Count = 0;
}

void broken_enumerator_class_init(TBrokenEnumeratorClass* klass) {
  klass->ParentClass.next_file = brokenNextFile;
  klass->ParentClass.close_fn = brokenClose;
}

// --- the file ------------------------------------------------------------------

struct TBrokenFile {
  GObject Parent;
  gchar* Uri;
};
struct TBrokenFileClass {
  GObjectClass ParentClass;
};

void brokenFileInterfaceInit(GFileIface* iface);

G_DEFINE_TYPE_WITH_CODE(TBrokenFile, broken_file, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_FILE, brokenFileInterfaceInit))

constexpr const char* Scheme = "dizad-broken";

TBrokenFile* asBroken(GFile* file) {
  return reinterpret_cast<TBrokenFile*>(file);
}

GFile* newBrokenFile(const char* uri) {
  auto* file = static_cast<TBrokenFile*>(g_object_new(broken_file_get_type(), nullptr));
  file->Uri = g_strdup(uri);
  return G_FILE(file);
}

void broken_file_init(TBrokenFile* self) {
  self->Uri = nullptr;
}

void brokenFileFinalize(GObject* object) {
  g_free(reinterpret_cast<TBrokenFile*>(object)->Uri);
  G_OBJECT_CLASS(broken_file_parent_class)->finalize(object);
}

void broken_file_class_init(TBrokenFileClass* klass) {
  klass->ParentClass.finalize = brokenFileFinalize;
}

// The host part: "after-2" in "dizad-broken://after-2/".
const char* hostOf(GFile* file, size_t& length) {
  const char* host = asBroken(file)->Uri + std::strlen(Scheme) + 3;
  const char* end = std::strchr(host, '/');
  length = end ? size_t(end - host) : std::strlen(host);
  return host;
}

GFileEnumerator* brokenEnumerateChildren(GFile* file, const char*, GFileQueryInfoFlags,
                                         GCancellable*, GError** error) {
  size_t length = 0;
  const char* host = hostOf(file, length);
  // Hosts shorter than "after-" or with another prefix, such as "refuse", cannot be listed.
  if (length < 6 || std::strncmp(host, "after-", 6) != 0) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "Access refused");
    return nullptr;
  }
  auto* enumerator = static_cast<TBrokenEnumerator*>(
      g_object_new(broken_enumerator_get_type(), "container", file, nullptr));
  // atoi reads the digits after "after-" and stops at the slash. A non-numeric tail gives 0, so
  // such a listing fails on its first entry.
  enumerator->Count = std::atoi(host + 6);
  return G_FILE_ENUMERATOR(enumerator);
}

GFile* brokenResolve(GFile* file, const char* relative) {
  const char* uri = asBroken(file)->Uri;
  const bool slash = g_str_has_suffix(uri, "/");
  gchar* child = g_strconcat(uri, slash ? "" : "/", relative, nullptr);
  GFile* result = newBrokenFile(child);
  g_free(child);
  return result;
}

void brokenFileInterfaceInit(GFileIface* iface) {
  // Captureless lambdas convert to the plain function pointers GFileIface expects. Hash and
  // equality go by the URI, so two objects with one URI compare equal.
  iface->dup = [](GFile* file) { return newBrokenFile(asBroken(file)->Uri); };
  iface->hash = [](GFile* file) { return g_str_hash(asBroken(file)->Uri); };
  iface->equal = [](GFile* a, GFile* b) -> gboolean {
    return g_str_equal(asBroken(a)->Uri, asBroken(b)->Uri);
  };
  iface->is_native = [](GFile*) -> gboolean { return FALSE; };
  iface->has_uri_scheme = [](GFile*, const char* scheme) -> gboolean {
    return g_ascii_strcasecmp(scheme, Scheme) == 0;
  };
  iface->get_uri_scheme = [](GFile*) { return g_strdup(Scheme); };
  iface->get_basename = [](GFile* file) { return g_path_get_basename(asBroken(file)->Uri); };
  // There is no local path and no parent: the location is not native, and each URI is its own top.
  iface->get_path = [](GFile*) -> char* { return nullptr; };
  iface->get_uri = [](GFile* file) { return g_strdup(asBroken(file)->Uri); };
  iface->get_parse_name = [](GFile* file) { return g_strdup(asBroken(file)->Uri); };
  iface->get_parent = [](GFile*) -> GFile* { return nullptr; };
  iface->resolve_relative_path = brokenResolve;
  iface->enumerate_children = brokenEnumerateChildren;
}

// Serves both URI and parse-name lookups, and makes every identifier into a file that holds it as
// its URI.
GFile* lookUp(GVfs*, const char* identifier, gpointer) {
  return newBrokenFile(identifier);
}

}  // namespace

namespace dizad::test {

void registerBrokenLocations() {
  // The function-local static makes the registration run only on the first call.
  static const bool registered = g_vfs_register_uri_scheme(
      g_vfs_get_default(), Scheme, lookUp, nullptr, nullptr, lookUp, nullptr, nullptr);
  (void)registered;
}

}  // namespace dizad::test
