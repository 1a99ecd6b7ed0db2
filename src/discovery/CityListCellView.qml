import QtQuick
import Velari.Shell
import Velari.Discovery

// A city row: the name, the check mark of the chosen city and the separator.
Item {
    id: row
    required property int index
    readonly property VELTableView table: ListView.view.table
    width: 320
    height: 40

    CityListCell { id: cell }
    Component.onCompleted: table.prepareCell(cell, index)
    ListView.onReused: table.prepareCell(cell, index)

    Text {
        textFormat: Text.PlainText
        x: 15; width: 200; height: 24
        anchors.verticalCenter: parent.verticalCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: cell.titleText
        color: Theme.color("ColorGray_51_Key")
        font: Theme.font("FontLargeBoldKey")
    }
    Image {
        visible: cell.hasCheckImage
        source: visible ? "image://skin/ImageCheckActivatedIconKey" : ""
        x: parent.width - 40 - width / 2
        anchors.verticalCenter: parent.verticalCenter
        height: Math.min(implicitHeight, parent.height - 8)
        fillMode: Image.PreserveAspectFit
    }
    Image {
        anchors.bottom: parent.bottom
        width: parent.width
        source: "image://skin/ImageListSeparatorKey"
    }
    // A tap, never the end of a drag across the list.
    TapHandler {
        enabled: row.ListView.view.rowsEnabled
        onTapped: row.table.selectRow(row.index)
    }
}
