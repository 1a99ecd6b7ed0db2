import QtQuick
import Velari.Shell
import Velari.Event

// A ticket row: title, time, address, the number of tickets on its badge, the separator.
Item {
    id: row
    required property int index
    readonly property VELTableView table: ListView.view.table
    width: 320
    height: 80

    TicketListCell { id: cell }
    Component.onCompleted: table.prepareCell(cell, index)
    ListView.onReused: table.prepareCell(cell, index)

    component Line: Text {
        textFormat: Text.PlainText
        elide: Text.ElideRight
        height: 14
        verticalAlignment: Text.AlignVCenter
        color: Theme.color("ColorGrey_111_key")
        font: Theme.font("FontSmallKey")
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
        opacity: row.table.selectedRow === row.index ? 0.7 : 1
    }
    Text {
        textFormat: Text.PlainText
        x: 10; y: 10; width: 250; height: 14
        elide: Text.ElideRight
        text: cell.titleText
        color: Theme.color("ColorGray_51_Key")
        font: Theme.font("FontNormalBoldKey")
    }
    SkinImage { x: 10; y: 36; key: "ImageTimeIconKey" }
    Line { x: 30; y: 35; width: 220; text: cell.timeText }
    SkinImage { x: 10; y: 56; key: "ImageAddressIconKey" }
    Line { x: 30; y: 55; width: 250; text: cell.addressText }
    Rectangle {
        objectName: "ticketBadge"
        x: 266; y: 30; width: 30; height: 20
        radius: 10
        color: Theme.color(cell.badgeColorKey)
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: cell.numberText
            color: Theme.color("ColorWhiteKey")
            font: Theme.font("FontLargeBoldKey")
        }
    }
    SkinImage { anchors.bottom: parent.bottom; width: parent.width; key: "ImageListSeparatorKey" }
    TapHandler {
        enabled: row.ListView.view.rowsEnabled
        onTapped: row.table.selectRow(row.index)
    }
}
