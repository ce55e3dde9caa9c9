#include "commands/frame_extents.h"

#include <QGuiApplication>

#ifdef TOLVANE_WITH_XCB
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#endif

namespace tolvane {

#ifdef TOLVANE_WITH_XCB
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Take(T* reply) {
  return Reply<T>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  const auto reply = Take(xcb_intern_atom_reply(
      x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

Reply<xcb_get_property_reply_t> Property(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name,
                                         xcb_atom_t type, uint32_t length) {
  return Take(xcb_get_property_reply(x, xcb_get_property(x, 0, window, name, type, 0, length), nullptr));
}

// Whether the window manager names `atom` among the hints it supports.
bool Supports(xcb_connection_t* x, xcb_window_t root, xcb_atom_t atom) {
  const auto reply = Property(x, root, Atom(x, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(atoms, atoms + count, atom) != atoms + count;
}

// _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<QMargins> Extents(xcb_connection_t* x, xcb_window_t window, xcb_atom_t extents) {
  const auto reply = Property(x, window, extents, XCB_ATOM_CARDINAL, 4);
  if (!reply || reply->format != 32 || reply->value_len != 4) return std::nullopt;
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

}  // namespace

std::optional<QMargins> WindowManagerFrame(QWidget* window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // The offscreen platform has the interface too, without a connection.
  xcb_connection_t* x = x11 ? x11->connection() : nullptr;
  if (!x) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t extents = Atom(x, "_NET_FRAME_EXTENTS");
  if (auto known = Extents(x, id, extents)) return known;  // framed already

  const auto geometry = Take(xcb_get_geometry_reply(x, xcb_get_geometry(x, id), nullptr));
  const xcb_atom_t request = Atom(x, "_NET_REQUEST_FRAME_EXTENTS");
  if (!geometry || !Supports(x, geometry->root, request)) return std::nullopt;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(x, 0, geometry->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(x);
  // The window manager answers by setting the property, within a few round trips.
  for (int tries = 0; tries < 50; ++tries) {
    if (auto answer = Extents(x, id, extents)) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}
#else
std::optional<QMargins> WindowManagerFrame(QWidget*) { return std::nullopt; }
#endif

}  // namespace tolvane
