#!/usr/bin/python3
"""Writes the Excel import templates shipped in resources/DB/ (needs python3-xlwt)."""
import os
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "..", "resources", "DB")

TEMPLATES = {
    "客户资料模板.xls": ["客户编号", "客户名称", "企业代表", "职务", "电话", "传真", "商务地址",
                    "送货地址", "信誉等级", "信誉额度", "折扣", "开户行", "帐号", "税号", "备注"],
    "商品资料模板.xls": ["商品名称", "商品编号", "规格", "单位", "销售价", "备注"],
}

for name, captions in TEMPLATES.items():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    bold = xlwt.easyxf("font: bold on; align: horiz center")
    for column, caption in enumerate(captions):
        sheet.write(0, column, caption, bold)
        sheet.col(column).width = 256 * 14
    book.save(os.path.join(TARGET, name))
