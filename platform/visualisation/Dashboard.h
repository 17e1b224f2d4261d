#ifndef PLATFORM_VISUALISATION_DASHBOARD_H
#define PLATFORM_VISUALISATION_DASHBOARD_H

#include "platform/display/CTreeView.h"
#include "platform/display/Visualisation.h"
#include "platform/display/Widgets.h"
#include "platform/visualisation/ClusterState.h"
#include "platform/visualisation/DashboardLayout.h"
#include "platform/visualisation/StatusIcon.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Meridan_NMS {

/// What the window component shows and remembers about its window: the
/// display back end (null without a window), the four regions, the panel
/// widgets, the status records of the clusters and control processors, and
/// the state of the buttons, the pointer and the status refresh.
///
/// Members are destroyed in reverse order: records and widgets before the
/// icons and regions they draw with, all of them before the back end.
/// Simulation thread only.
struct Dashboard
{
    static constexpr std::size_t kClusters = 16;
    static constexpr std::size_t kCores = 16;

    std::unique_ptr<Visualisation> backEnd;
    /// The back end could not open a window.
    bool setupFailed = false;
    /// The back end lost its display after the window opened: the run was
    /// asked to end, and the window is served no more.
    bool displayLost = false;
    DashboardLayout layout;
    std::int32_t lcdWidth = DashboardLayout::kDefaultLcdWidth;
    std::int32_t lcdHeight = DashboardLayout::kDefaultLcdHeight;

    std::unique_ptr<VisRenderRegion> treeRegion;
    std::unique_ptr<VisRenderRegion> generalRegion;
    std::unique_ptr<VisRenderRegion> clusterRegion;
    std::unique_ptr<VisRenderRegion> lcdRegion;

    StateIcons stateIcons;
    bool iconsCreated = false;

    // Tree panel.
    std::unique_ptr<CTreeView> treeView;
    std::unique_ptr<Cseparateline> treeSeparator;
    std::array<Clabel*, kClusters> treeClusterLabels{};
    std::array<std::array<Clabel*, kCores>, kClusters> treeCoreLabels{};
    // General panel.
    std::unique_ptr<Clabel> rateLabel;
    std::unique_ptr<Cbutton> rateButton;
    std::unique_ptr<Clabel> porLabel;
    std::unique_ptr<Cbutton> porButton;
    std::unique_ptr<Clabel> timeCaption;
    std::unique_ptr<Clabel> timeValue;
    std::unique_ptr<Clabel> grabLabel;
    std::unique_ptr<Clabel> keysLabel;
    std::unique_ptr<Clabel> temperatureCaption;
    std::unique_ptr<Clabel> temperatureValue;
    std::unique_ptr<Cseparateline> panelSeparator;
    // Cluster panel.
    std::unique_ptr<Cseparateline> clusterHorizontal;
    std::unique_ptr<Cseparateline> clusterVertical;

    std::array<std::string, kClusters> clusterNames;
    std::array<std::uint32_t, kClusters> coresPerCluster{};
    /// Clusters with at least one connected core, shown as clusters 0 to
    /// clustersShown - 1.
    std::uint32_t clustersShown = 0;
    std::array<ClusterState, kClusters> clusters;
    ClusterState scp;
    ClusterState mcp;

    /// The cluster the cluster panel shows; -1 for none.
    std::int32_t selectedCluster = 0;
    std::array<bool, kClusters> dispTotals{};
    bool scpDispTotals = true;
    bool mcpDispTotals = true;
    bool showTotalTime = true;
    bool porPressed = false;
    /// Left Ctrl is down.
    bool trapArmed = false;
    bool pointerGrabbed = false;
    /// The LCD asked for another size: the next event processing rebuilds
    /// the window.
    bool reconfigurePending = false;
    std::array<std::uint32_t, kClusters> temperatures{};

    // Host milliseconds.
    std::uint32_t startTick = 0;
    std::uint32_t lastRefreshTick = 0;
    std::uint32_t refreshCalls = 0;
    float perfIndex = 0;

    std::int32_t lastPointerX = 0;
    std::int32_t lastPointerY = 0;
    std::int32_t treePressY = 0;
    std::int32_t lastClusterPanelY = 0;

    /// A window is open and the dashboard draws.
    bool windowOpen() const { return backEnd != nullptr; }
    /// The shown cluster of that number with widgets, or null.
    ClusterState* shownCluster(std::int32_t index);
    /// Deletes every widget and region (the records' widgets too); the back
    /// end stays.
    void destroyWidgets();
};

/// Whether (px, py) lies in the widget's rectangle, edges included.
inline bool hits(Cui const* widget, std::int32_t px, std::int32_t py)
{
    return widget != nullptr && widget->x <= px && px <= widget->x + widget->width && widget->y <= py &&
           py <= widget->y + widget->height;
}

}  // namespace Meridan_NMS

#endif
