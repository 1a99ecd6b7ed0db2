import QtQuick
import Velari.Shell
import Velari.Discovery

// A list of event rows with pull to refresh and load more.
TableListView {
    delegate: EventListCellView { }
}
