-- Orders are looked up by the platform's purchase-order reference.
CREATE INDEX QXTARV_PEDIDOS_IDX1 ON QXTARV_PEDIDOS (ORDEN_COMPRA);
