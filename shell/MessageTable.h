// A window's message hub as a table: each message number names the member
// function that handles it. A message the table does not name is left to
// the window library and answered with 0.
#pragma once

#include "platform/dui/UIlib.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

template <typename Window> class MessageTable {
public:
    // Gets the message with its parameters and the window library's
    // "handled" flag; its answer is the message's result.
    using Handler = DuiLib::LRESULT (Window::*)(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&);
    struct Route {
        DuiLib::UINT message;
        Handler handler;
    };

    // `shared` are routes more windows name alike, `own` the window's own.
    // A message named twice is a fault of the table, found at its first use.
    MessageTable(std::vector<Route> shared, std::initializer_list<Route> own) : m_routes(std::move(shared)) {
        m_routes.insert(m_routes.end(), own);
        std::sort(m_routes.begin(), m_routes.end(),
                  [](const Route& a, const Route& b) { return a.message < b.message; });
        const auto twice =
            std::adjacent_find(m_routes.begin(), m_routes.end(),
                               [](const Route& a, const Route& b) { return a.message == b.message; });
        if (twice != m_routes.end())
            throw std::logic_error("message table names a message twice");
    }

    DuiLib::LRESULT Dispatch(Window& window, DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                             bool& bHandled) const {
        const Route* route = Find(uMsg);
        return route ? (window.*(route->handler))(uMsg, wParam, lParam, bHandled) : 0;
    }

    bool Names(DuiLib::UINT uMsg) const { return Find(uMsg) != nullptr; }

private:
    const Route* Find(DuiLib::UINT uMsg) const {
        const auto it = std::lower_bound(
            m_routes.begin(), m_routes.end(), uMsg,
            [](const Route& route, DuiLib::UINT message) { return route.message < message; });
        return it != m_routes.end() && it->message == uMsg ? &*it : nullptr;
    }

    std::vector<Route> m_routes;
};
