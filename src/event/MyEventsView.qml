import QtQuick
import Velari.Shell
import Velari.Discovery
import Velari.Event

// The list of the chosen segment; the others wait hidden with their rows.
Rectangle {
    id: view
    required property MyEventsController controller
    color: Theme.color("ColorGray_243_Key")

    EventListView {
        objectName: "participatedList"
        anchors.fill: parent
        visible: view.controller.listVisible && view.controller.selectedIndex === MyEventsController.Participated
        table: view.controller.participantListView
    }
    EventListView {
        objectName: "wishedList"
        anchors.fill: parent
        visible: view.controller.listVisible && view.controller.selectedIndex === MyEventsController.Wished
        table: view.controller.wishingListView
    }
    TableListView {
        objectName: "ticketsList"
        anchors.fill: parent
        visible: view.controller.listVisible && view.controller.selectedIndex === MyEventsController.Tickets
        table: view.controller.ticketsListView
        delegate: TicketListCellView { }
    }
}
