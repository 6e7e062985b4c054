/*
 * Keeps one fixed-size key as an item of the default Secret Service collection, through
 * libsecret's synchronous calls. Each public function first goes through OpenDefaultCollection,
 * which connects, finds the collection and, if a prompt is allowed, unlocks it; reading and
 * storing then work on that collection. Failures become errno values, with ErrnoOf translating a
 * GError. Small owner structs release the GLib objects on every return path.
 */
#include "platform/Keyring.h"

#include <cerrno>
#include <cstdlib>
#include <libsecret/secret.h>

#include "platform/SecretBox.h"

namespace platform {

namespace {

const char* const KeyItemLabel = "Corvanta plug-in manager: key of the remembered password";

const SecretSchema* KeySchema()
{
    // Built once and kept for the whole process. The empty braces leave the remaining attribute
    // names null, which is how libsecret finds the end of the list.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.corvanta.Quarrio.PasswordKey";
        // Without flags the schema's name takes part in the match, so an item with the same
        // attribute under another schema is not found.
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "purpose";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// Owners of the GLib objects a call holds; each lets go of its object when the call ends.
struct Error {
    GError* error = nullptr;
    ~Error()
    {
        if (error != nullptr)
            g_error_free(error);
    }
};

// Takes over a reference the caller already owns; it adds none.
template <typename T>
struct Ref {
    T* object = nullptr;
    ~Ref()
    {
        if (object != nullptr)
            g_object_unref(object);
    }
};

// Searching and storing use this same pair, so a store replaces exactly the item a read would
// find. The closing nullptr ends the variadic list.
struct Attributes {
    GHashTable* table = secret_attributes_build(KeySchema(), "purpose", "remembered-password", nullptr);
    ~Attributes() { g_hash_table_unref(table); }
};

// A null list is GLib's empty list, so it needs no check.
struct Items {
    GList* list = nullptr;
    ~Items() { g_list_free_full(list, g_object_unref); }
};

struct Value {
    SecretValue* value = nullptr;
    ~Value()
    {
        if (value != nullptr)
            secret_value_unref(value);
    }
};

// Reads through the pointer, so callers test it for null first. For example, G_DBUS_ERROR_NO_REPLY
// gives ENOTCONN, while an unlisted D-Bus error falls through to EIO.
int ErrnoOf(const GError* error)
{
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return EACCES;
    if (error->domain == G_DBUS_ERROR &&
        (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
         error->code == G_DBUS_ERROR_NO_REPLY || error->code == G_DBUS_ERROR_DISCONNECTED))
        return ENOTCONN;
    if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CLOSED)
        return ENOTCONN;
    return EIO;
}

// The bus is asked for only when the process has its address: without one GLib would start a
// bus of its own (dbus-launch), with a keyring that nobody has unlocked.
bool HasSessionBusAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address != nullptr && *address != '\0';
}

// The default collection, unlocked; the service stays referenced by the collection.
int OpenDefaultCollection(KeyringPrompt prompt, Ref<SecretCollection>& collection)
{
    if (!HasSessionBusAddress())
        return ENOTCONN;
    Error error;
    Ref<SecretService> service;
    service.object = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error.error);
    if (service.object == nullptr)
        return ENOTCONN;
    collection.object = secret_collection_for_alias_sync(service.object, SECRET_COLLECTION_DEFAULT,
                                                         SECRET_COLLECTION_NONE, nullptr, &error.error);
    // Null without an error means that the alias names no collection; that counts as no keyring,
    // not as a failed call.
    if (collection.object == nullptr)
        return error.error != nullptr ? ErrnoOf(error.error) : ENOTCONN;
    if (!secret_collection_get_locked(collection.object))
        return 0;
    // Must come before the unlock call, which may show a prompt.
    if (prompt != KeyringPrompt::Allowed)
        return EACCES;
    // A one-element list on the stack, so there is no list to free.
    GList objects = {collection.object, nullptr, nullptr};
    const gint unlocked = secret_service_unlock_sync(service.object, &objects, nullptr, nullptr, &error.error);
    if (error.error != nullptr)
        return ErrnoOf(error.error);
    // A declined prompt can end without a GError, so success needs both a count above zero and a
    // collection that now reads as unlocked.
    return unlocked > 0 && !secret_collection_get_locked(collection.object) ? 0 : EACCES;
}

}  // namespace

int OpenKeyring(KeyringPrompt prompt)
{
    Ref<SecretCollection> collection;
    return OpenDefaultCollection(prompt, collection);
}

int ReadKeyringKey(std::string& key, KeyringPrompt prompt)
{
    Ref<SecretCollection> collection;
    if (const int opened = OpenDefaultCollection(prompt, collection))
        return opened;
    Attributes attributes;
    Error error;
    Items items;
    // Without SECRET_SEARCH_ALL at most one item comes back. Its secret has to be loaded here, or
    // secret_item_get_secret below would return null.
    items.list = secret_collection_search_sync(collection.object, KeySchema(), attributes.table,
                                               SECRET_SEARCH_LOAD_SECRETS, nullptr, &error.error);
    if (error.error != nullptr)
        return ErrnoOf(error.error);
    if (items.list == nullptr)
        return ENOENT;
    Value value;
    value.value = secret_item_get_secret(static_cast<SecretItem*>(items.list->data));
    if (value.value == nullptr)
        return EACCES;  // the item is locked although its collection is not
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.value, &length);
    // Checked before the assignment, so the caller's key is unchanged on every error.
    if (length != SecretKeyBytes)
        return EINVAL;
    // The length is passed because a binary key may contain zero bytes.
    key.assign(bytes, length);
    return 0;
}

int StoreKeyringKey(const std::string& key, KeyringPrompt prompt)
{
    // Checked before the bus is touched, so a wrong size gives EINVAL even where no service
    // answers.
    if (key.size() != SecretKeyBytes)
        return EINVAL;
    Ref<SecretCollection> collection;
    if (const int opened = OpenDefaultCollection(prompt, collection))
        return opened;
    Attributes attributes;
    Value value;
    value.value = secret_value_new(key.data(), static_cast<gssize>(key.size()), "application/octet-stream");
    Error error;
    Ref<SecretItem> item;
    // SECRET_ITEM_CREATE_REPLACE overwrites the item with the same attributes; without it a second
    // store would add another.
    item.object = secret_item_create_sync(collection.object, KeySchema(), attributes.table, KeyItemLabel, value.value,
                                          SECRET_ITEM_CREATE_REPLACE, nullptr, &error.error);
    if (item.object == nullptr)
        return error.error != nullptr ? ErrnoOf(error.error) : EIO;
    return 0;
}

}  // namespace platform
